#include "fs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "disk.h"
#include "path.h"
#include "path_size.h"

// Tests a file for existence or access, found case-blind; a file without
// any write bit counts as read-only even for a user whom access(2) would
// let write.
PlatAccess plat_access(const char *path, int mode) {
  char resolved[kPlatPathSize];
  if (!plat_resolve(path, resolved, sizeof resolved)) return kAccessDenied;
  struct stat st;
  if (stat(resolved, &st) != 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? kAccessMissing : kAccessDenied;
  }
  if (mode & kAccessWrite) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kAccessDenied;
    if (access(resolved, W_OK) != 0) return kAccessDenied;
  }
  if ((mode & kAccessRead) && access(resolved, R_OK) != 0) return kAccessDenied;
  return kAccessOk;
}

// Deletes a file, found case-blind.
int plat_remove(const char *path) {
  char resolved[kPlatPathSize];
  if (!plat_resolve(path, resolved, sizeof resolved)) return -1;
  return plat_disk.unlink(resolved) == 0 ? 0 : -1;
}

// Renames from to to, both found case-blind, so that a target matching an
// existing file without regard to case replaces that file.
int plat_rename(const char *from, const char *to) {
  char from_resolved[kPlatPathSize];
  char to_resolved[kPlatPathSize];
  if (!plat_resolve(from, from_resolved, sizeof from_resolved) ||
      !plat_resolve(to, to_resolved, sizeof to_resolved)) {
    return -1;
  }
  return plat_disk.rename(from_resolved, to_resolved) == 0 ? 0 : -1;
}

// Tells whether a regular file of that name, found case-blind, exists.
bool plat_file_exists(const char *path) {
  char resolved[kPlatPathSize];
  if (!plat_resolve(path, resolved, sizeof resolved)) return false;
  struct stat st;
  return stat(resolved, &st) == 0 && S_ISREG(st.st_mode);
}

// Reads the change time from the file's status.
long long plat_file_mtime(const char *path) {
  char resolved[kPlatPathSize];
  if (!plat_resolve(path, resolved, sizeof resolved)) return -1;
  struct stat st;
  if (stat(resolved, &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}
