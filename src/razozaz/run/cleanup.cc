#include <vector>

#include "config_info.h"
#include "fs.h"
#include "newest_list.h"
#include "path.h"
#include "stages.h"

namespace {

// Deletes every dated file of files older than the installed list.
void remove_older(const std::vector<WeekFile> &files, const WeekFile &installed) {
  for (const WeekFile &file : files)
    if (file.date.dated && compare_dates(file.date, installed.date) < 0 &&
        !plat_same_path(file.path, installed.path))
      plat_remove(file.path);
}

// Tells whether two directory settings name one directory.
bool same_directory(const char *a, const char *b) {
  return plat_same_path(a[0] != '\0' ? a : ".", b[0] != '\0' ? b : ".");
}

// Tells whether lists or diffs arrive in the directory dir, which is then
// never cleared.
bool is_incoming(const char *dir) {
  return flag_on(CI.DecompressNodeListsAndDiffs) &&
         (same_directory(dir, CI.PathToLists) || same_directory(dir, CI.PathToDiffs));
}

// Tells whether MoveTo is cleared of older lists: it is not an incoming
// directory, nor the temp directory, which is cleared apart.
bool clear_destination() {
  return flag_on(CI.MoveNNL) && !same_directory(CI.MoveTo, CI.TempDirectory) &&
         !is_incoming(CI.MoveTo);
}

}  // namespace

// Reads each directory afresh, so that what this run made or deleted is
// seen as it now is.
void clear_old_files(const WeekFile &installed) {
  std::vector<WeekFile> files;
  bool clear_temp = !is_incoming(CI.TempDirectory);
  if (clear_temp && flag_on(CI.DeleteNodeDiffs)) {
    find_week_files(CI.TempDirectory, CI.NodeDiffName, kWeekDiff, &files);
    remove_older(files, installed);
  }
  if (!flag_on(CI.DeleteOldNodeList)) return;
  if (clear_temp) {
    find_week_files(CI.TempDirectory, CI.NodeListName, kWeekList, &files);
    remove_older(files, installed);
  }
  if (!clear_destination()) return;
  find_destination_lists(&files);
  remove_older(files, installed);
}
