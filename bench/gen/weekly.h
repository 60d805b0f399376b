// A node list and next week's: the old list, the nodediff that turns it
// into the new one, and the new list's exact bytes to check a result by.
#pragma once

#include <cstdint>

// What to generate.
struct WeekPlan {
  uint64_t list_bytes;  // the old list's size after its header, to within one line
  uint64_t seed;        // the same seed gives the same files
  int16_t day;          // the old list's day number and year
  int16_t year;
  int percent;          // entries touched in the week: changed, deleted or added
};

// What was generated.
struct WeekStats {
  uint64_t old_bytes;
  uint64_t new_bytes;
  uint64_t diff_bytes;
  long old_lines;
  long changed;
  long deleted;
  long added;
  long commands;
  int16_t new_day;  // the new list's day number and year: seven days on
  int16_t new_year;
};

// Writes the old list to old_path and, unless diff_path is null, the
// nodediff to diff_path and the new list to new_path. Every line ends in
// CR LF and each list's header carries the CRC of the rest of it. False
// when a file cannot be written.
bool write_week(const WeekPlan &plan, const char *old_path, const char *diff_path,
                const char *new_path, WeekStats *stats);
