#include "pack.h"

#include "archiver_command.h"
#include "config_info.h"
#include "dirsearch.h"
#include "fs.h"
#include "krvini.h"
#include "nlnames.h"
#include "settings_file.h"
#include "shell.h"
#include "text.h"

namespace {

// Room for the name of the packing archiver's definition.
constexpr int kArchiverNameSize = 30;

// Tells whether a file matching the archive's path exists already.
bool archive_exists() {
  PlatFind found;
  bool exists = plat_find_first(CI.ArchiveName, &found) == 0;
  plat_find_close(&found);
  return exists;
}

// Runs the "Compress" command of Archiver on the list newest, then its
// "Comment" command when a comment file is set. An existing archive is
// deleted only when the command that makes the new one is ready to run.
void pack_with(const char *Archiver, const char *newest, bool exists) {
  char command[kTextSize];
  if (archiver_command(Archiver, "Compress", kDestinationMark, CI.ArchiveName,
                       kSourceMark, newest, command) == kCommandReady) {
    if (exists) plat_remove(CI.ArchiveName);
    plat_run_command(command);
  }
  if (CI.NNLComment[0] != '\0' &&
      archiver_command(Archiver, "Comment", kDestinationMark, CI.ArchiveName,
                       kSourceMark, CI.NNLComment, command) == kCommandReady)
    plat_run_command(command);
}

}  // namespace

// Packs the newest list of the temp directory into the configured archive.
// An existing archive is left alone unless it is to be replaced, and it is
// never deleted while there is no list to put in its place.
void ArchiveNewNodeList() {
  bool exists = archive_exists();
  if (exists && !flag_on(CI.DeleteNNLArchiveIfExists)) return;
  char newest[kTextSize];
  FindNewestNL(newest);
  if (newest[0] == '\0' || !plat_file_exists(newest)) return;
  OpenConfigFile(settings_file());
  char key[4];
  char Archiver[kArchiverNameSize];
  if (format_text(key, sizeof key, "%d", static_cast<int>(CI.Archiver)) &&
      GetConfigString("Archivers", key, Archiver, sizeof Archiver) == kKrvOk)
    pack_with(Archiver, newest, exists);
  CloseConfigFile();
}
