#include <cerrno>

#include "config_info.h"
#include "console.h"
#include "diff_check.h"
#include "exit_codes.h"
#include "fs.h"
#include "path.h"
#include "shared_open.h"
#include "move_stage.h"
#include "text.h"

namespace {

// Copies the list to the destination, checking the CRC of the bytes it
// copies, and deletes it from the temp directory once the copy is in
// place; a failed copy leaves both as they were. The destination is
// replaced only by a complete copy that matched its CRC. 0 when the list
// is in place there, else the exit code.
int move_list(const ConfigInfo &settings, const char *nodelist, const char *target,
              bool replace_lost, char *temp2) {
  if (!copy_text(temp2, kTextSize, target)) {
    plat_print("\n■ Name too long for a path (over 254 characters): %s\n", target);
    copy_text(temp2, kTextSize, nodelist);
    return kExitNotInstalled;
  }
  // A destination that is the list itself holds it already; deleting the
  // "source" then would lose the only copy.
  if (plat_same_path(nodelist, temp2)) return kExitOk;
  if (plat_file_exists(temp2) && !flag_on(settings.OverwriteExisting) && !replace_lost) {
    plat_print("\n■ %s exists and OverwriteExisting is not 1; the list stays in %s!\n",
               temp2, nodelist);
    return kExitNotInstalled;
  }
  CheckedCopy copied =
      CopyCheckedList(nodelist, temp2, header_crc_of, settings.SharedFileTimeOut);
  if (copied == kCheckedCopyBadCrc || copied == kCheckedCopyNoHeader) {
    plat_print("\n■ The copy of %s to %s does not match its CRC, it is not installed!\n",
               nodelist, temp2);
    return kExitBadCrc;
  }
  if (copied == kCheckedCopyUnsynced) {
    // The list stays in the temp directory too, until a run sees it kept.
    print_unsynced(temp2, errno);
    return kExitNotInstalled;
  }
  if (copied != kCheckedCopyMade) {
    int reason = errno;
    // A wait for the destination has ended the stage's line already.
    plat_print("%s■ Could not copy %s to %s, the list stays where it is!\n",
               plat_at_line_start() ? "" : "\n", nodelist, temp2);
    print_reason(reason);
    return kExitNotInstalled;
  }
  if (plat_remove(nodelist) != 0 && errno != ENOENT) {
    int reason = errno;
    plat_print("%s■ Could not delete %s after its copy to %s!\n", plat_at_line_start() ? "" : "\n",
               nodelist, temp2);
    print_reason(reason);
  }
  return kExitOk;
}

}  // namespace

// Moves the list to the destination directory between its status line
// and "done.".
int move_stage(const ConfigInfo &settings, const char *list, const char *target,
               bool replace_lost, char *moved_to) {
  plat_print("■ Moving nodelist...");
  if (list[0] == '\0') plat_print("\n■ No Nodelist found!\n");
  int moved =
      list[0] != '\0' ? move_list(settings, list, target, replace_lost, moved_to) : kExitNotInstalled;
  plat_print("done.\n");
  return moved;
}
