// Writing a file safely: the new text goes into a hidden file beside its
// target, which is asked to be kept on the disk, closed, and only then
// renamed over the target; or, when anything went wrong, abandoned and
// removed. The target holds its old text or its new one, never a part.
// Every failure leaves the system's reason in errno.
#pragma once

#include "disk.h"
#include "file.h"
#include "path_size.h"

// One replacement in progress.
struct PlatReplace {
  PlatFile *file;            // the stream to write; null once it is closed
  char temp[kPlatPathSize];  // the hidden file's name; empty when there is none
  bool unsynced;             // the commit renamed it into place, but its
                             // directory could not be synced
};

// Results of plat_rename_synced.
enum PlatRenamed {
  kRenamedSynced = 0,  // to holds what from held, and the disk keeps it so
  kRenameFailed = 1,   // nothing changed
  kRenamedUnsynced = 2,  // to holds it, but the directory's sync failed: a
                         // power cut may still bring the old entry back
};

// A directory whose sync renames into it still owe, and the first file
// they put in place there: one sync after the last of them keeps them all.
struct PlatOwedSync {
  char dir[kPlatPathSize];    // as the system names it; empty: nothing owed
  char named[kPlatPathSize];  // the first file put in place, as the caller named it
};

// Renames from over to, then syncs the directory of to, so that a rename
// reported survives a power cut; errno says why when it fails.
PlatRenamed plat_rename_synced(const char *from, const char *to);

// Asks the disk to keep the regular file at path, which another program
// wrote and closed; false, with errno saying why, when it cannot be
// opened (a link is not followed) or the sync failed.
bool plat_sync_file(const char *path);

// Creates the hidden file beside target for writing (text unless mode
// holds 'b'); false, with nothing made, when it cannot be created.
bool plat_replace_begin(PlatReplace *r, const char *target, const char *mode);

// Creates the work file path itself for writing, for a caller whose work
// file has a name of its own; false, with nothing made, when it cannot be.
bool plat_replace_open(PlatReplace *r, const char *path, const char *mode);

// Describes the file open as f; false when it cannot be described.
bool plat_stream_info(PlatFile *f, PlatFileInfo *info);

// Narrows the permission bits of the hidden file, still empty, to those of
// a source described by from: the copy is never readable or writable by
// more users than the source, nor by more than the umask allows. False
// when they cannot be set.
bool plat_replace_mode_of(PlatReplace *r, const PlatFileInfo &from);

// Gives the finished hidden file the change time changed_ns (as
// PlatFileInfo holds it); false when it cannot be set.
bool plat_replace_time(PlatReplace *r, long long changed_ns);

// Writes out and closes the hidden file, asking the disk to keep it first
// when sync is set; false when a write, the sync or the close failed, and
// the hidden file is then removed.
bool plat_replace_finish(PlatReplace *r, bool sync);

// Renames the finished hidden file over name, replacing a file that bears
// it; where the two lie on different file systems, through a copy beside
// name that is kept on the disk before it is renamed; then syncs name's
// directory. False when that fails, and the hidden file is then removed;
// unsynced then tells that the file is in place all the same.
bool plat_replace_commit(PlatReplace *r, const char *name);

// Renames the finished hidden file over name as plat_replace_commit does,
// but leaves the sync of name's directory owed in owed when owed owes
// nothing or owes that directory's: a caller that renames into it again
// later pays one sync for all. A rename into another directory, or across
// file systems, is synced at once. False when the rename failed, and the
// hidden file is then removed.
bool plat_replace_commit_owed(PlatReplace *r, const char *name, PlatOwedSync *owed);

// Syncs the directory owed, if any; nothing is owed after. False, with
// errno saying why, when the sync failed.
bool plat_pay_sync(PlatOwedSync *owed);

// Closes the hidden file if it is open and removes it.
void plat_replace_abandon(PlatReplace *r);
