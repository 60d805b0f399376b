#include "diff_choice.h"

#include "config_info.h"
#include "newest_list.h"
#include "nlnames.h"
#include "path.h"

namespace {

// The index in diffs of the diff of the day one week after the list's,
// under its plain or three-digit name; -1 when there is none.
int week_after(const WeekFile &current, const std::vector<WeekFile> &diffs) {
  int16_t day = current.date.day;
  int16_t year = current.date.year;
  AddDay(year, day, 7);
  char name[kTextSize];
  if (find_day_file(name, sizeof name, CI.TempDirectory, CI.NodeDiffName, day) != kDayFileFound)
    return -1;
  for (size_t i = 0; i < diffs.size(); ++i)
    if (plat_same_path(diffs[i].path, name)) return static_cast<int>(i);
  return -1;
}

// Tells whether diff, not made for current, may be made for a list at
// least as new: a list this run lacks, not a stale one. A diff that cannot
// be read may be anything.
bool not_stale(const WeekFile &diff, const WeekFile &current) {
  if (!diff.readable) return true;
  return diff.date.dated && compare_dates(diff.date, current.date) >= 0;
}

}  // namespace

// Tries the week's diff, then every other diff, then the week's diff once
// more when it is made for a list that this run lacks.
int choose_next_diff(const WeekFile &current, const char *first_line, size_t length,
                     const std::vector<WeekFile> &diffs, const std::vector<bool> &applied) {
  if (!current.date.dated) return -1;
  int weekly = week_after(current, diffs);
  if (weekly >= 0 && applied[weekly]) weekly = -1;
  if (weekly >= 0 && made_for(diffs[weekly], current.date, first_line, length))
    return weekly;
  for (size_t i = 0; i < diffs.size(); ++i)
    if (!applied[i] && static_cast<int>(i) != weekly &&
        made_for(diffs[i], current.date, first_line, length))
      return static_cast<int>(i);
  if (weekly >= 0 && not_stale(diffs[weekly], current)) return weekly;
  return -1;
}
