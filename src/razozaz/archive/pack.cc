#include "pack.h"

#include <cerrno>

#include "archiver_command.h"
#include "config_info.h"
#include "console.h"
#include "dirsearch.h"
#include "fs.h"
#include "path.h"
#include "replace.h"
#include "scratch_dir.h"
#include "shared_open.h"
#include "text.h"

namespace {

// Tells whether a file matching the archive's path exists already.
bool archive_exists(const ConfigInfo &settings) {
  PlatFind found;
  bool exists = plat_find_first(settings.NewNodeListArchiveName, &found) == 0;
  plat_find_close(&found);
  return exists;
}

// Makes the new archive under the archive's own file name in the scratch
// directory beside it, where the archiver's work files stay too, and
// gives it its comment when the definition can; true when the commands
// run succeeded and the archive is there. A comment command that failed
// may have left the archive half rewritten, so it fails the packing too.
bool make_aside(const ConfigInfo &settings, const char *list, const char *aside) {
  const ArchiverDefinition &packer = settings.Packer;
  const char *Archiver = packer.name;
  char command[kPlatCommandSize];
  if (archiver_command(Archiver, "Compress", packer.Compress, kDestinationMark, aside,
                       kSourceMark, list, command) != kCommandReady) {
    plat_print("\n■ Archiver %s has no Compress command with ^s and ^d; "
               "the list is not packed!\n", Archiver);
    return false;
  }
  MissingProgram missing;
  if (!run_archiver(settings, Archiver, packer.Compress, command, "packing", list, "\n", &missing))
    return false;
  if (settings.NNLCommentFile[0] != '\0' &&
      archiver_command(Archiver, "Comment", packer.Comment, kDestinationMark, aside,
                       kSourceMark, settings.NNLCommentFile, command) == kCommandReady &&
      !run_archiver(settings, Archiver, packer.Comment, command, "commenting",
                    settings.NewNodeListArchiveName, "\n", &missing))
    return false;
  if (plat_entry_kind(aside) == kEntryRegular) return true;
  plat_print("\n■ The archiver %s made no archive %s!\n", Archiver, settings.NewNodeListArchiveName);
  return false;
}

// Asks the disk to keep the archive made aside, which the archiver closed
// without a sync: renamed into place as it is, a power cut could leave the
// archive's name on an empty file. True when it is kept, else false after
// a status line with the system's reason.
bool sync_aside(const ConfigInfo &settings, const char *aside) {
  if (plat_sync_file(aside)) return true;
  int reason = errno;
  plat_print("\n■ The new archive could not be synced to the disk and does not replace %s; "
             "the list is not packed!\n", settings.NewNodeListArchiveName);
  print_reason(reason);
  return false;
}

// Packs list into a new archive aside, in a scratch directory beside the
// archive's path; on any failure the scratch directory goes, with
// whatever the archiver left.
bool pack_with(const ConfigInfo &settings, const char *list, PackedArchive *packed) {
  char archive_dir[kTextSize];
  char archive_name[kTextSize];
  if (!plat_dir_part(settings.NewNodeListArchiveName, archive_dir, sizeof archive_dir) ||
      !plat_file_part(settings.NewNodeListArchiveName, archive_name, sizeof archive_name) ||
      !plat_make_scratch_dir(archive_dir, "pack", packed->scratch, sizeof packed->scratch) ||
      !format_text(packed->aside, sizeof packed->aside, "%s%s", packed->scratch, archive_name)) {
    int reason = errno;
    plat_print("\n■ No scratch directory can be made beside the archive %s; the list is not "
               "packed!\n", settings.NewNodeListArchiveName);
    print_reason(reason);
    drop_packed(packed);
    return false;
  }
  if (make_aside(settings, list, packed->aside) && sync_aside(settings, packed->aside)) return true;
  drop_packed(packed);
  return false;
}

}  // namespace

// Packs the list into a new archive aside. An existing archive is left
// alone unless it is to be replaced, and then only by a complete new one.
bool pack_aside(const ConfigInfo &settings, const char *list, PackedArchive *packed) {
  packed->scratch[0] = '\0';
  packed->aside[0] = '\0';
  if (archive_exists(settings) && !flag_on(settings.DeleteNNLArchiveIfExists)) {
    plat_print("\n■ The archive %s exists and DeleteNNLArchiveIfExists is not 1; "
               "the list is not packed!\n", settings.NewNodeListArchiveName);
    return false;
  }
  if (list[0] == '\0') plat_print("\n■ No Nodelist found!\n");
  if (list[0] == '\0' || !plat_file_exists(list)) return false;
  if (settings.Packer.name[0] != '\0') return pack_with(settings, list, packed);
  plat_print("\n■ NNLArchiver %d names no archiver in [Archivers]; "
             "the list is not packed!\n", static_cast<int>(settings.NNLArchiver));
  return false;
}

// Renames the archive made aside over the archive's path and clears its
// scratch directory.
bool install_packed(const ConfigInfo &settings, PackedArchive *packed) {
  PlatRenamed renamed = plat_rename_synced(packed->aside, settings.NewNodeListArchiveName);
  int reason = errno;
  if (renamed == kRenameFailed) {
    plat_print("%s■ The new archive could not replace %s; the list is not packed!\n",
               plat_at_line_start() ? "" : "\n", settings.NewNodeListArchiveName);
    print_reason(reason);
  } else if (renamed == kRenamedUnsynced) {
    print_unsynced(settings.NewNodeListArchiveName, reason);
  }
  drop_packed(packed);
  return renamed == kRenamedSynced;
}

// Removes the scratch directory, with the archive made aside in it.
void drop_packed(PackedArchive *packed) {
  if (packed->scratch[0] != '\0') plat_remove_tree(packed->scratch);
  packed->scratch[0] = '\0';
  packed->aside[0] = '\0';
}

// Packs the list and puts the new archive in place at once.
bool ArchiveNewNodeList(const ConfigInfo &settings, const char *list) {
  PackedArchive packed;
  return pack_aside(settings, list, &packed) && install_packed(settings, &packed);
}
