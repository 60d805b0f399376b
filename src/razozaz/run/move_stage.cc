#include "config_info.h"
#include "console.h"
#include "fs.h"
#include "nlnames.h"
#include "path.h"
#include "shared_open.h"
#include "stages.h"
#include "text.h"

// Copies the list to the destination and deletes it from the temp
// directory once the copy is complete; a failed copy leaves both as they
// were. The destination is replaced only by a complete copy.
static void move_list(const char *nodelist) {
  char own_name[kTextSize];
  const char *name = CI.NewName;
  if (!flag_on(CI.Rename)) {
    if (!plat_file_part(nodelist, own_name, sizeof own_name)) return;
    name = own_name;
  }
  char temp2[kTextSize];
  if (!format_text(temp2, sizeof temp2, "%s%s", CI.MoveTo, name)) {
    plat_print("\n■ Name too long for a path (over 254 characters): %s%s\n",
               CI.MoveTo, name);
    return;
  }
  // A destination that is the list itself holds it already; deleting the
  // "source" then would lose the only copy.
  if (equal_nocase(nodelist, temp2) || plat_same_file(nodelist, temp2)) return;
  if (plat_file_exists(temp2) && !flag_on(CI.Overwrite)) return;
  if (CopyFile(nodelist, temp2) != kCopyMade) {
    plat_print("\n■ Could not copy %s to %s, the list stays where it is!\n",
               nodelist, temp2);
    return;
  }
  plat_remove(nodelist);
}

// Moves the newest list, found anew, to the destination directory.
void move_stage() {
  plat_print("■ Moving nodelist...");
  char nodelist[kTextSize];
  FindNewestNL(nodelist);
  if (nodelist[0] != '\0') move_list(nodelist);
  plat_print("done.\n");
}
