#include "config_info.h"
#include "console.h"
#include "fs.h"
#include "nlnames.h"
#include "path.h"
#include "shared_open.h"
#include "stages.h"
#include "text.h"

// Copies the list named by the argument into the temp directory under its
// own file name and names that copy in nodelist; false after a status line.
static bool copy_argument(const char *argument, char *nodelist) {
  char source[kTextSize];
  char file[kTextSize];
  if (!copy_text(source, sizeof source, argument)) {
    plat_print("■ Name too long for a path (over 254 characters): %s\n", argument);
    return false;
  }
  plat_native_path(source);
  if (!plat_file_part(source, file, sizeof file) ||
      !format_text(nodelist, kTextSize, "%s%s", CI.TempDir, file)) {
    plat_print("■ Name too long for a path (over 254 characters): %s%s\n",
               CI.TempDir, file);
    return false;
  }
  if (!plat_file_exists(source)) {
    plat_print("■ Could not find the nodelist %s!\n", source);
    return false;
  }
  if (CopyFile(source, nodelist) != kCopyMade) {
    plat_print("■ Could not copy the nodelist %s to %s!\n", source, nodelist);
    return false;
  }
  return true;
}

// Tells whether the list can be opened for reading as GetNLDay opens it,
// so that a list that cannot be read is not reported as one without a day.
static bool can_open(const char *nodelist) {
  PlatFile *f = open_shared(nodelist, "rt");
  if (f == nullptr) return false;
  plat_close(f);
  return true;
}

// Names the starting list and reads its day number and year.
bool choose_start_list(const char *argument, char *nodelist, int16_t &day,
                       int16_t &year) {
  if (argument != nullptr) {
    if (!copy_argument(argument, nodelist)) return false;
  } else {
    FindNewestNL(nodelist);
    if (nodelist[0] == '\0') return false;
  }
  if (GetNLDay(nodelist, day, year) == 0) return true;
  if (can_open(nodelist))
    plat_print("■ No day number and year in the first line of %s!\n", nodelist);
  else
    plat_print("■ Could not access the nodelist %s!\n", nodelist);
  return false;
}
