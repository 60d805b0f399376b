#include "pack.h"

#include "archiver_command.h"
#include "config_info.h"
#include "console.h"
#include "dirsearch.h"
#include "fs.h"
#include "krvini.h"
#include "path.h"
#include "scratch_dir.h"
#include "settings_file.h"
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

// Makes the new archive under the archive's own file name in the scratch
// directory beside it, where the archiver's work files stay too, and
// gives it its comment when the definition can; true when the commands
// run succeeded and the archive is there. A comment command that failed
// may have left the archive half rewritten, so it fails the packing too.
bool make_aside(const char *Archiver, const char *list, const char *aside) {
  char command[kTextSize];
  if (archiver_command(Archiver, "Compress", kDestinationMark, aside, kSourceMark, list,
                       command) != kCommandReady) {
    plat_print("\n■ Archiver %s has no Compress command with ^s and ^d; "
               "the list is not packed!\n", Archiver);
    return false;
  }
  if (!run_archiver(Archiver, command, "packing", list, "\n")) return false;
  if (CI.NNLCommentFile[0] != '\0' &&
      archiver_command(Archiver, "Comment", kDestinationMark, aside, kSourceMark,
                       CI.NNLCommentFile, command) == kCommandReady &&
      !run_archiver(Archiver, command, "commenting", CI.NewNodeListArchiveName, "\n"))
    return false;
  if (plat_entry_kind(aside) == kEntryRegular) return true;
  plat_print("\n■ The archiver %s made no archive %s!\n", Archiver, CI.NewNodeListArchiveName);
  return false;
}

// Packs list into a new archive aside and renames it over the archive's
// path only once it is complete: on any failure the old archive stays as
// it was. The scratch directory goes, with whatever the archiver left.
bool pack_with(const char *Archiver, const char *list) {
  char archive_dir[kTextSize];
  char archive_name[kTextSize];
  char scratch[kTextSize];
  char aside[kTextSize];
  if (!plat_dir_part(CI.NewNodeListArchiveName, archive_dir, sizeof archive_dir) ||
      !plat_file_part(CI.NewNodeListArchiveName, archive_name, sizeof archive_name) ||
      !plat_make_scratch_dir(archive_dir, "pack", scratch, sizeof scratch) ||
      !format_text(aside, sizeof aside, "%s%s", scratch, archive_name)) {
    plat_print("\n■ No scratch directory can be made beside the archive %s; the list is not "
               "packed!\n", CI.NewNodeListArchiveName);
    return false;
  }
  bool packed = make_aside(Archiver, list, aside);
  if (packed && plat_rename(aside, CI.NewNodeListArchiveName) != 0) {
    plat_print("\n■ The new archive could not replace %s; the list is not packed!\n",
               CI.NewNodeListArchiveName);
    packed = false;
  }
  plat_remove_tree(scratch);
  return packed;
}

}  // namespace

// Packs the list into the configured archive. An existing archive is left
// alone unless it is to be replaced, and then only by a complete new one.
bool ArchiveNewNodeList(const char *list) {
  if (archive_exists() && !flag_on(CI.DeleteNNLArchiveIfExists)) {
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
    packed = pack_with(Archiver, list);
  else
    plat_print("\n■ NNLArchiver %d names no archiver in [Archivers]; "
               "the list is not packed!\n", static_cast<int>(CI.NNLArchiver));
  CloseConfigFile();
  return packed;
}
