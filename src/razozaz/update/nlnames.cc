#include "nlnames.h"

#include <cstdlib>
#include <cstring>

#include "config_info.h"
#include "console.h"
#include "file.h"
#include "file_owner.h"
#include "fs.h"
#include "issue_order.h"
#include "path.h"
#include "shared_open.h"
#include "text.h"

// Reads the day number after "Day number" and the year after the second
// comma of the list's first line.
int16_t GetNLDay(const char *NLName, int16_t &day, int16_t &year, int32_t time_out) {
  PlatReader list(open_shared(NLName, "rt", time_out));
  if (!list) return 1;
  char line[kTextSize];
  if (plat_gets(list.get(), line, sizeof line) == nullptr) return 1;
  return parse_nl_day(line, day, year);
}

// Reads the day after "Day number" and the year after the second comma.
int16_t parse_nl_day(const char *line, int16_t &day, int16_t &year) {
  const char *marker = strstr(line, "Day number");
  if (marker == nullptr) return 1;
  day = static_cast<int16_t>(strtol(marker + strlen("Day number"), nullptr, 10));
  const char *first_comma = strchr(line, ',');
  const char *second_comma =
      first_comma == nullptr ? nullptr : strchr(first_comma + 1, ',');
  if (second_comma == nullptr) return 1;
  year = static_cast<int16_t>(strtol(second_comma + 1, nullptr, 10));
  return 0;
}

// Moves the pair change days on; the length of the year in which the day
// is counted decides whether it passes into the next one.
void AddDay(int16_t &year, int16_t &day, int16_t change) { add_days(&year, &day, change); }

// Writes the plain decimal day-numbered name, refusing one that does not fit.
bool make_day_name(char *name, size_t size, const char *dir, const char *base,
                   int day) {
  return format_text(name, size, "%s%s.%i", dir, base, day);
}

// Reads the form from the extension: the text after the last dot of the
// last component.
DayForm day_form_of(const char *path) {
  const char *name = path;
  for (const char *p = path; *p != '\0'; ++p)
    if (plat_is_separator(*p)) name = p + 1;
  const char *dot = strrchr(name, '.');
  if (dot == nullptr || strlen(dot + 1) != 3) return kDayPlain;
  for (const char *p = dot + 1; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return kDayPlain;
  return kDayThreeDigits;
}

// Writes the name in the form asked for, refusing one that does not fit.
bool make_day_name_in(char *name, size_t size, const char *dir, const char *base, int day,
                      DayForm form) {
  if (form == kDayThreeDigits) return format_text(name, size, "%s%s.%03i", dir, base, day);
  return make_day_name(name, size, dir, base, day);
}

// Takes from's base name, the text before the last dot of its file name
// as it stands on the disk, only when it is the configured one written in
// other letters.
void made_list_base(const ConfigInfo &settings, const char *from, char *base) {
  copy_text(base, kTextSize, settings.NewNodeListName);
  if (!equal_nocase(settings.NewNodeListName, settings.NodeListName)) return;
  char on_disk[kTextSize];
  char name[kTextSize];
  if (!plat_resolve(from, on_disk, sizeof on_disk) ||
      !plat_file_part(on_disk, name, sizeof name))
    return;
  char *dot = strrchr(name, '.');
  if (dot == nullptr) return;
  *dot = '\0';
  if (equal_nocase(name, settings.NewNodeListName)) copy_text(base, kTextSize, name);
}

// Prints the status line for a day-numbered name too long for a path.
void print_day_name_too_long(const char *dir, const char *base, int day) {
  plat_print("■ Name too long for a path (over 254 characters): %s%s.%i\n", dir,
             base, day);
}
