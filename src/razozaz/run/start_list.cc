#include <cerrno>
#include <vector>

#include "config_info.h"
#include "console.h"
#include "fs.h"
#include "newest_list.h"
#include "nodediff.h"
#include "path.h"
#include "shared_open.h"
#include "stages.h"
#include "text.h"

namespace {

// Copies the list named by the argument into the temp directory under its
// own file name and names that copy in nodelist; 0, or the exit code
// after a status line.
int copy_argument(const char *argument, char *nodelist) {
  char source[kTextSize];
  if (!copy_text(source, sizeof source, argument)) {
    plat_print("■ Name too long for a path (over 254 characters): %s\n", argument);
    return kNoNodelist;
  }
  plat_native_path(source);
  if (!plat_file_exists(source)) {
    plat_print("■ Could not find the nodelist %s!\n", source);
    return kNoNodelist;
  }
  return copy_into_temp(source, nodelist);
}

// Picks the newest of the temp directory's lists and the installed one;
// false after "No Nodelist found" when there is neither.
bool pick_start(const WeekFile *installed, StartList *start) {
  std::vector<WeekFile> lists;
  std::vector<WeekFile> diffs;
  if (!find_week_files(CI.TempDirectory, CI.NodeListName, kWeekList, &lists)) {
    plat_print("\n■ Name too long for a path (over 254 characters): %s%s.*\n", CI.TempDirectory,
               CI.NodeListName);
    return false;
  }
  find_week_files(CI.TempDirectory, CI.NodeDiffName, kWeekDiff, &diffs);
  // The installed list takes part even where the temp directory holds a
  // list of its date and first line: that one may be damaged, and of lists
  // that tie the installed one wins.
  size_t in_temp = lists.size();
  bool in_temp_already = false;
  for (const WeekFile &list : lists)
    if (installed != nullptr && plat_same_path(list.path, installed->path)) in_temp_already = true;
  if (installed != nullptr && !in_temp_already) lists.push_back(*installed);
  int newest = pick_newest(lists, diffs, installed != nullptr ? installed->path : "");
  if (newest < 0) {
    plat_print("\n■ No Nodelist found!\n");
    return false;
  }
  start->list = lists[newest];
  start->outside_temp = static_cast<size_t>(newest) >= in_temp;
  return true;
}

}  // namespace

// Forms the copy's name from the temp directory and the file's own name.
// A list that can still be read after a failed copy was not the cause:
// the temp directory could not take the copy (a full disk, no write access).
int copy_into_temp(const char *source, char *copy) {
  char file[kTextSize];
  if (!plat_file_part(source, file, sizeof file) ||
      !format_text(copy, kTextSize, "%s%s", CI.TempDirectory, file)) {
    plat_print("■ Name too long for a path (over 254 characters): %s%s\n", CI.TempDirectory,
               file);
    return kNoTempFile;
  }
  if (CopyFile(source, copy) != kCopyMade) {
    int reason = errno;
    plat_print("■ Could not copy the nodelist %s to %s!\n", source, copy);
    print_reason(reason);
    return plat_access(source, kAccessRead) == kAccessOk ? kNoTempFile : kNoNodelist;
  }
  return 0;
}

// Names the starting list and makes sure that its header gives its date.
int choose_start_list(const char *argument, const WeekFile *installed, StartList *start) {
  if (argument != nullptr) {
    char nodelist[kTextSize];
    int copied = copy_argument(argument, nodelist);
    if (copied != 0) return copied;
    if (!read_week_file(nodelist, &start->list)) {
      plat_print("■ Could not access the nodelist %s!\n", nodelist);
      return kNoNodelist;
    }
    start->outside_temp = false;
  } else if (!pick_start(installed, start)) {
    return kNoNodelist;
  }
  if (start->list.date.dated) return 0;
  // A list that cannot be read is not reported as one without a day.
  if (start->list.readable)
    plat_print("■ No day number and year in the first line of %s!\n", start->list.path);
  else
    plat_print("■ Could not access the nodelist %s!\n", start->list.path);
  return kNoNodelist;
}
