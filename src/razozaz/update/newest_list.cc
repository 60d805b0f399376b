#include "newest_list.h"

#include "config_info.h"
#include "line_read.h"
#include "path.h"
#include "text.h"

namespace {

// Tells whether some nodediff of diffs was made for the list; the list's
// first line is read once for all of them.
bool has_diff_for(const WeekFile &list, const std::vector<WeekFile> &diffs) {
  char line[kFirstLineBuffer];
  size_t length = 0;
  if (!read_first_line_of(list.path, line, &length)) return false;
  for (const WeekFile &diff : diffs)
    if (made_for(diff, list.date, line, length)) return true;
  return false;
}

// What ranks lists of one date: a diff made for it, being installed, the
// extension value. Later fields count only where earlier ones are equal.
struct TieRank {
  bool has_diff;
  bool installed;
  int ext_value;
};

// Tells whether rank a comes before rank b.
bool ranks_before(const TieRank &a, const TieRank &b) {
  if (a.has_diff != b.has_diff) return a.has_diff;
  if (a.installed != b.installed) return a.installed;
  return a.ext_value > b.ext_value;
}

}  // namespace

// Finds the newest date, then breaks ties among the lists that carry it;
// the diff test reads files, so it runs only where there is a tie.
int pick_newest(const std::vector<WeekFile> &lists, const std::vector<WeekFile> &diffs,
                const char *installed) {
  int newest = -1;
  int tied = 0;
  for (size_t i = 0; i < lists.size(); ++i) {
    int c = newest < 0 ? 1 : compare_dates(lists[i].date, lists[newest].date);
    if (c > 0) {
      newest = static_cast<int>(i);
      tied = 1;
    } else if (c == 0) {
      ++tied;
    }
  }
  if (tied < 2) return newest;
  const ListDate date = lists[newest].date;
  int best = -1;
  TieRank best_rank{};
  for (size_t i = 0; i < lists.size(); ++i) {
    if (compare_dates(lists[i].date, date) != 0) continue;
    TieRank rank{has_diff_for(lists[i], diffs),
                 installed[0] != '\0' && plat_same_path(lists[i].path, installed),
                 lists[i].date.ext_value};
    if (best < 0 || ranks_before(rank, best_rank)) {
      best = static_cast<int>(i);
      best_rank = rank;
    }
  }
  return best;
}

// Reads the lists of dir and the diffs of the temp directory, and picks.
NewestResult FindNewestNL(const char *dir, const char *installed, WeekFile *newest) {
  std::vector<WeekFile> lists;
  std::vector<WeekFile> diffs;
  if (!find_week_files(dir, CI.NodeListName, kWeekList, &lists)) return kNewestTooLong;
  find_week_files(CI.TempDirectory, CI.NodeDiffName, kWeekDiff, &diffs);
  int index = pick_newest(lists, diffs, installed);
  if (index < 0) return kNewestNone;
  *newest = lists[index];
  return kNewestFound;
}
