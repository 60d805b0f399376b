#include "fs.h"

#include <cerrno>
#include <cstring>

#include "dirsearch.h"
#include "disk.h"
#include "file.h"
#include "os.h"
#include "path.h"
#include "path_size.h"
#include "text.h"

namespace {

// What a failed disk call's errno makes of the test: a file that another
// program holds may be let go; anything else the system refuses.
PlatAccess failed_access() {
  return errno == EBUSY || errno == ETXTBSY ? kAccessDenied : kAccessRefused;
}

}  // namespace

// Tests a file for existence or access, found case-blind; a file marked
// read-only counts as such even for a user whom the system would let write.
PlatAccess plat_access(const char *path, int mode) {
  char resolved[kPlatPathSize];
  if (!plat_resolve(path, resolved, sizeof resolved)) {
    errno = ENAMETOOLONG;
    return kAccessRefused;
  }
  PlatFileInfo info;
  if (plat_disk.path_info(resolved, true, &info) != 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? kAccessMissing : failed_access();
  }
  unsigned want = 0;
  if (mode & kAccessWrite) {
    if (info.read_only) {
      errno = EACCES;
      return kAccessDenied;
    }
    want |= kDiskWrite;
  }
  if (mode & kAccessRead) want |= kDiskRead;
  if (want != 0 && plat_disk.access(resolved, want) != 0) return failed_access();
  return kAccessOk;
}

// Deletes a file, found case-blind.
int plat_remove(const char *path) {
  char resolved[kPlatPathSize];
  if (!plat_resolve(path, resolved, sizeof resolved)) return -1;
  return plat_disk.unlink(resolved) == 0 ? 0 : -1;
}

// Renames from to to through a hidden name of this run's own beside from:
// where names are found case-blind (wine on a Linux disk), a rename onto
// the file itself keeps its letters. A run killed between the two keeps
// the file under that name, which the next run clears; true when to holds
// the file.
static bool rename_through_beside(const char *from, const char *to) {
  char step[kPlatPathSize];
  PlatFile *reserved = plat_open_temp_beside(from, "wb", step, sizeof step);
  if (reserved == nullptr) return false;
  plat_close(reserved);
  if (plat_disk.rename(from, step) != 0) {
    int reason = errno;
    plat_disk.unlink(step);
    errno = reason;
    return false;
  }
  if (plat_disk.rename(step, to) == 0) return true;
  int reason = errno;
  plat_disk.rename(step, from);
  errno = reason;
  return false;
}

// Renames from to to, both found case-blind, so that a target matching an
// existing file without regard to case replaces that file. A target that
// names the source itself in other letters changes its letters, as a
// rename on Windows does.
int plat_rename(const char *from, const char *to) {
  char from_resolved[kPlatPathSize];
  char to_resolved[kPlatPathSize];
  if (!plat_resolve(from, from_resolved, sizeof from_resolved) ||
      !plat_resolve(to, to_resolved, sizeof to_resolved)) {
    return -1;
  }
  char native[kPlatPathSize];
  if (equal_nocase(from_resolved, to_resolved) && copy_text(native, sizeof native, to)) {
    plat_native_path(native);
    char dir[kPlatPathSize];
    char name[kPlatPathSize];
    if (!plat_dir_part(from_resolved, dir, sizeof dir) ||
        !plat_file_part(native, name, sizeof name) ||
        !format_text(to_resolved, sizeof to_resolved, "%s%s", dir, name)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    if (!kPlatFindsNamesCaseBlind) {
      if (strcmp(from_resolved, to_resolved) == 0) return 0;
      return plat_disk.rename(from_resolved, to_resolved) == 0 ? 0 : -1;
    }
    // Where the system finds names case-blind, the path found is the path
    // as given: the directory lists the letters the name has on the disk.
    PlatFind found;
    bool listed = plat_find_first(from_resolved, &found) == 0;
    plat_find_close(&found);
    if (listed && strcmp(found.name, name) == 0) return 0;
    return rename_through_beside(from_resolved, to_resolved) ? 0 : -1;
  }
  return plat_disk.rename(from_resolved, to_resolved) == 0 ? 0 : -1;
}

// Tells whether a regular file of that name, found case-blind, exists.
bool plat_file_exists(const char *path) {
  char resolved[kPlatPathSize];
  if (!plat_resolve(path, resolved, sizeof resolved)) return false;
  PlatFileInfo info;
  return plat_disk.path_info(resolved, true, &info) == 0 && info.is_regular;
}

// Reads the change time from the file's description.
long long plat_file_mtime(const char *path) {
  char resolved[kPlatPathSize];
  if (!plat_resolve(path, resolved, sizeof resolved)) return -1;
  PlatFileInfo info;
  if (plat_disk.path_info(resolved, true, &info) != 0) return -1;
  return info.changed_ns;
}

// Describes the entry itself, never what a link points to.
PlatEntryKind plat_entry_kind(const char *path) {
  char resolved[kPlatPathSize];
  if (!plat_resolve(path, resolved, sizeof resolved)) return kEntryMissing;
  PlatFileInfo info;
  if (plat_disk.path_info(resolved, false, &info) != 0) return kEntryMissing;
  if (info.is_link) return kEntryLink;
  if (info.is_directory) return kEntryDirectory;
  return info.is_regular ? kEntryRegular : kEntryOther;
}
