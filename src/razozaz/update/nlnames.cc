#include "nlnames.h"

#include <cstdlib>
#include <cstring>

#include "config_info.h"
#include "console.h"
#include "file.h"
#include "file_owner.h"
#include "fs.h"
#include "shared_open.h"
#include "text.h"

// Reads the day number after "Day number" and the year after the second
// comma of the list's first line.
int16_t GetNLDay(const char *NLName, int16_t &day, int16_t &year) {
  PlatReader list(open_shared(NLName, "rt"));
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

// Tells whether year is a leap year of the Gregorian calendar.
static bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Moves the pair change days on; the length of the year in which the day
// is counted decides whether it passes into the next one.
void AddDay(int16_t &year, int16_t &day, int16_t change) {
  int moved = day + change;
  int number_of_days = is_leap_year(year) ? 366 : 365;
  if (moved > number_of_days) {
    moved -= number_of_days;
    year = static_cast<int16_t>(year + 1);
  }
  day = static_cast<int16_t>(moved);
}

// Writes the plain decimal day-numbered name, refusing one that does not fit.
bool make_day_name(char *name, size_t size, const char *dir, const char *base,
                   int day) {
  return format_text(name, size, "%s%s.%i", dir, base, day);
}

// Prints the status line for a day-numbered name too long for a path.
void print_day_name_too_long(const char *dir, const char *base, int day) {
  plat_print("■ Name too long for a path (over 254 characters): %s%s.%i\n", dir,
             base, day);
}
