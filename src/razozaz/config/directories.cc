#include "directories.h"

#include "disk.h"
#include "fs.h"
#include "path.h"
#include "path_size.h"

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

// Warns of a log that the run cannot open: in a directory that is missing
// or cannot be written, or no plain file. The run goes on without it then,
// after the same warning, so neither stops for it.
void check_log_file(const ConfigInfo &info, const CheckReport *report) {
  if (info.LogFile[0] == '\0') return;
  const char *kNoLog = "; the run goes on without a log.";
  char dir[kTextSize];
  if (plat_dir_part(info.LogFile, dir, sizeof dir)) {
    const char *path = dir[0] == '\0' ? "." : dir;
    PlatAccess access = plat_access(path, kAccessWrite);
    if (access == kAccessMissing) {
      check_run_warning(report, "Setting LogFile names the directory %s, which does not exist%s",
                    path, kNoLog);
      return;
    }
    if (access != kAccessOk) {
      check_run_warning(report, "Setting LogFile names the directory %s, which cannot be written%s",
                    path, kNoLog);
      return;
    }
  }
  char native[kPlatPathSize];
  PlatFileInfo file;
  if (plat_resolve(info.LogFile, native, sizeof native) &&
      plat_disk.path_info(native, false, &file) == 0 && !file.is_regular)
    check_run_warning(report,
                  "Setting LogFile names %s, which is not a plain file (a link, a directory, a "
                  "pipe or a device)%s",
                  info.LogFile, kNoLog);
}
