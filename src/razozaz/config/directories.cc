#include "directories.h"

#include "fs.h"
#include "path.h"

namespace {

// Reports a directory setting whose directory is missing or refuses what
// the run does in it (write, or for an incoming directory read).
void check_directory(const char *key, const char *dir, int mode, CheckReport *report) {
  const char *path = dir[0] == '\0' ? "." : dir;
  PlatAccess access = plat_access(path, mode);
  if (access == kAccessOk) return;
  if (access == kAccessMissing)
    check_problem(report, "Setting %s names the directory %s, which does not exist.", key, path);
  else
    check_problem(report, "Setting %s names the directory %s, which cannot be %s.", key, path,
                  mode == kAccessWrite ? "written" : "read");
}

// Reports the directory of the file that the setting key names.
void check_file_directory(const char *key, const char *file, CheckReport *report) {
  char dir[kTextSize];
  if (plat_dir_part(file, dir, sizeof dir)) check_directory(key, dir, kAccessWrite, report);
}

}  // namespace

// Checks the directories of the stages that the settings turn on.
void check_directories(const ConfigInfo &info, CheckReport *report) {
  check_directory("TempDirectory", info.TempDirectory, kAccessWrite, report);
  if (flag_on(info.DecompressNodeListsAndDiffs)) {
    check_directory("PathToLists", info.PathToLists, kAccessRead, report);
    check_directory("PathToDiffs", info.PathToDiffs, kAccessRead, report);
  }
  if (flag_on(info.MoveNNL)) check_directory("MoveTo", info.MoveTo, kAccessWrite, report);
  if (flag_on(info.ArchiveNewNodeList))
    check_file_directory("NewNodeListArchiveName", info.NewNodeListArchiveName, report);
  if (info.MakeNodeDiffTo[0] != '\0')
    check_directory("MakeNodeDiffTo", info.MakeNodeDiffTo, kAccessWrite, report);
}

// Checks where the log would be written.
void check_log_directory(const ConfigInfo &info, CheckReport *report) {
  if (info.LogFile[0] != '\0') check_file_directory("LogFile", info.LogFile, report);
}
