#include <cstdlib>
#include <cstring>

#include "config_info.h"
#include "console.h"
#include "dirsearch.h"
#include "nlnames.h"
#include "text.h"

// Reads the number that a found name carries as its extension (the text
// after its last dot); an extension without leading digits, or none, is 0.
static int16_t extension_value(const char *found_name) {
  const char *dot = strrchr(found_name, '.');
  if (dot == nullptr) return 0;
  return static_cast<int16_t>(strtol(dot + 1, nullptr, 10));
}

// Fills NLName with the highest-numbered list of the temp directory. Only
// the number survives the search: the name is rebuilt from the settings,
// then taken in the form, plain or three-digit, in which the file exists.
void FindNewestNL(char *NLName) {
  NLName[0] = '\0';
  char pattern[kTextSize];
  if (!format_text(pattern, sizeof pattern, "%s%s.*", CI.TempDir, CI.NLName)) {
    plat_print("\n■ Name too long for a path (over 254 characters): %s%s.*\n",
               CI.TempDir, CI.NLName);
    return;
  }
  PlatFind found;
  if (plat_find_first(pattern, &found) != 0) {
    plat_print("\n■ No Nodelist found!\n");
    return;
  }
  int16_t current_NL = extension_value(found.name);
  while (plat_find_next(&found) == 0) {
    int16_t value = extension_value(found.name);
    if (value > current_NL) current_NL = value;
  }
  find_day_file(NLName, kTextSize, CI.TempDir, CI.NLName, current_NL);
}
