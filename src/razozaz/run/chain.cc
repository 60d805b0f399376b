#include <vector>

#include "config_info.h"
#include "diff_choice.h"
#include "line_read.h"
#include "nodediff.h"
#include "stages.h"
#include "text.h"

// Applies the diff made for each list in turn; every diff is applied at
// most once, so the chain ends however the diffs' first lines are made. A
// result of 3 changes nothing, so every result but 0 ends the chain.
ChainResult run_chain(const StartList &start) {
  ChainResult result{kDiffApplied, true, ""};
  std::vector<WeekFile> diffs;
  find_week_files(CI.TempDirectory, CI.NodeDiffName, kWeekDiff, &diffs);
  std::vector<bool> applied(diffs.size(), false);
  WeekFile current = start.list;
  bool copy_first = start.outside_temp;
  char line[kFirstLineBuffer];
  size_t length = 0;
  for (int next = -1; read_first_line_of(current.path, line, &length) &&
                      (next = choose_next_diff(current, line, length, diffs, applied)) >= 0;) {
    // The installed list itself is never read or deleted by an application.
    int copied = copy_first ? copy_into_temp(start.list.path, current.path) : 0;
    if (copied != 0) {
      result.ret = copied;
      result.nothing_to_do = false;
      break;
    }
    copy_first = false;
    result.nothing_to_do = false;
    applied[next] = true;
    char made[kTextSize];
    result.ret = nodediff_made(current.path, diffs[next].path, made);
    if (result.ret != kDiffApplied) break;
    copy_text(result.last_made, sizeof result.last_made, made);
    if (!read_week_file(made, &current)) break;
  }
  return result;
}
