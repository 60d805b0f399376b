#include "pack.h"

#include "archiver_command.h"
#include "config_info.h"
#include "console.h"
#include "dirsearch.h"
#include "fs.h"
#include "krvini.h"
#include "settings_file.h"
#include "shell.h"
#include "text.h"

namespace {

// Room for the name of the packing archiver's definition.
constexpr int kArchiverNameSize = 30;

// Tells whether a file matching the archive's path exists already.
bool archive_exists() {
  PlatFind found;
  bool exists = plat_find_first(CI.NewNodeListArchiveName, &found) == 0;
  plat_find_close(&found);
  return exists;
}

// Runs the "Compress" command of Archiver on list, then its "Comment"
// command when a comment file is set; true when the archive is there
// afterwards. An existing archive is deleted only when the command that
// makes the new one is ready to run; where it cannot be deleted, the
// archive there proves nothing, and only a command that succeeded counts.
bool pack_with(const char *Archiver, const char *list, bool exists) {
  char command[kTextSize];
  if (archiver_command(Archiver, "Compress", kDestinationMark, CI.NewNodeListArchiveName,
                       kSourceMark, list, command) != kCommandReady) {
    plat_print("\n■ Archiver %s has no Compress command with ^s and ^d; "
               "the list is not packed!\n", Archiver);
    return false;
  }
  bool old_left = exists && plat_remove(CI.NewNodeListArchiveName) != 0;
  int status = plat_run_command(command);
  if (status != 0)
    plat_print("\n■ The archiver %s ended with status %d packing %s!\n", Archiver, status,
               list);
  if (CI.NNLCommentFile[0] != '\0' &&
      archiver_command(Archiver, "Comment", kDestinationMark, CI.NewNodeListArchiveName,
                       kSourceMark, CI.NNLCommentFile, command) == kCommandReady)
    plat_run_command(command);
  if (old_left && status != 0) {
    plat_print("\n■ The old archive %s could not be deleted; the list is not packed!\n",
               CI.NewNodeListArchiveName);
    return false;
  }
  if (plat_file_exists(CI.NewNodeListArchiveName)) return true;
  plat_print("\n■ The archiver %s made no archive %s!\n", Archiver, CI.NewNodeListArchiveName);
  return false;
}

}  // namespace

// Packs the list into the configured archive. An existing archive is left
// alone unless it is to be replaced, and it is never deleted while there
// is no list to put in its place.
bool ArchiveNewNodeList(const char *list) {
  bool exists = archive_exists();
  if (exists && !flag_on(CI.DeleteNNLArchiveIfExists)) {
    plat_print("\n■ The archive %s exists and DeleteNNLArchiveIfExists is not 1; "
               "the list is not packed!\n", CI.NewNodeListArchiveName);
    return false;
  }
  if (list[0] == '\0') plat_print("\n■ No Nodelist found!\n");
  if (list[0] == '\0' || !plat_file_exists(list)) return false;
  OpenConfigFile(settings_file());
  char key[4];
  char Archiver[kArchiverNameSize];
  bool packed = false;
  if (format_text(key, sizeof key, "%d", static_cast<int>(CI.NNLArchiver)) &&
      GetConfigString("Archivers", key, Archiver, sizeof Archiver) == kKrvOk)
    packed = pack_with(Archiver, list, exists);
  else
    plat_print("\n■ NNLArchiver %d names no archiver in [Archivers]; "
               "the list is not packed!\n", static_cast<int>(CI.NNLArchiver));
  CloseConfigFile();
  return packed;
}
