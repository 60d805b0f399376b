/*
 * Finds the installed list among the dated lists of MoveTo when moving is on, else in
 * TempDirectory; an undated pick counts as none installed.
 */
#include <vector>

#include "config_info.h"
#include "fs.h"
#include "newest_list.h"
#include "path.h"
#include "stages.h"
#include "text.h"

// Collects the lists at MoveTo, NewName among them when renaming.
void find_destination_lists(std::vector<WeekFile> *lists) {
  find_week_files(CI.MoveTo, CI.NodeListName, kWeekList, lists);
  if (!flag_on(CI.RenameWithMove)) return;
  char renamed[kTextSize];
  WeekFile file;
  if (!format_text(renamed, sizeof renamed, "%s%s", CI.MoveTo, CI.NewName) ||
      !plat_file_exists(renamed))
    return;
  // NewName may itself fit the NodeListName search above, and one file must not be listed twice.
  for (const WeekFile &list : *lists)
    if (plat_same_path(list.path, renamed)) return;
  if (read_week_file(renamed, &file) && file.kind == kWeekList) lists->push_back(file);
}

// Picks the newest dated list where the installed list lives.
bool find_installed(WeekFile *installed) {
  if (!flag_on(CI.MoveNNL))
    return FindNewestNL(CI.TempDirectory, "", installed) == kNewestFound && installed->date.dated;
  std::vector<WeekFile> lists;
  find_destination_lists(&lists);
  int newest = pick_newest(lists, {}, "");
  // Tested before the copy, so *installed stays untouched on this failure; without MoveNNL, a
  // false return may leave it filled.
  if (newest < 0 || !lists[newest].date.dated) return false;
  *installed = lists[newest];
  return true;
}
