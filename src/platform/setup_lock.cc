#include "setup_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "disk.h"
#include "fs.h"
#include "os.h"

namespace {

// Room for the id as text: wider than any process id, so that a shorter
// id written over a longer one leaves none of its digits behind.
constexpr int kIdWidth = kPlatLockTextSize - 1;

// Tells whether path still names the open file fd: a lock file that was
// deleted or replaced meanwhile locks nothing that a later run opens.
bool still_named(int fd, const char *path) {
  PlatFileInfo open_file;
  PlatFileInfo named;
  return plat_disk.file_info(fd, &open_file) == 0 &&
         plat_disk.path_info(path, false, &named) == 0 && open_file.device == named.device &&
         open_file.file_id == named.file_id;
}

// Tells whether fd is a file of this user; another user's file in a temp
// directory others may write would let them hold or steal the lock.
bool is_own_file(int fd) {
  PlatFileInfo info;
  if (plat_disk.file_info(fd, &info) != 0) return false;
  if (info.is_mine) return true;
  errno = EPERM;
  return false;
}

// Writes this process's id at the start of the file. The lock holds
// whether or not it can be written; the id only tells others who holds it.
void write_holder(int fd) {
  char text[kIdWidth + 2];
  int n = snprintf(text, sizeof text, "%-*ld\n", kIdWidth, plat_os_process_id());
  if (n <= 0 || static_cast<size_t>(n) >= sizeof text) return;
  if (plat_disk.seek(fd, 0, kSeekStart) == 0)
    plat_disk.write(fd, text, static_cast<size_t>(n));
}

// Closes fd, keeping the reason of the failure that came before.
void close_keeping_reason(int fd) {
  int reason = errno;
  plat_disk.close(fd);
  errno = reason;
}

}  // namespace

// Opens the lock file, a link not followed, and locks it, again when its
// name went to another file between the open and the lock.
PlatLockResult plat_lock_try(PlatSetupLock *lock, const char *path) {
  lock->fd = -1;
  for (int attempt = 0; attempt < 10; ++attempt) {
    int fd = plat_disk.open(path, kDiskRead | kDiskWrite | kDiskCreate | kDiskPlainFile);
    if (fd < 0) return kLockFailed;
    if (!is_own_file(fd)) {
      close_keeping_reason(fd);
      return kLockFailed;
    }
    int locked = plat_os_try_lock(fd);
    if (locked != 0) {
      close_keeping_reason(fd);
      return locked == 1 ? kLockHeld : kLockFailed;
    }
    if (still_named(fd, path)) {
      write_holder(fd);
      lock->fd = fd;
      return kLockTaken;
    }
    plat_os_unlock(fd);
    plat_disk.close(fd);
  }
  errno = EAGAIN;
  return kLockFailed;
}

// The same open and lock as a take, without making the file or writing it.
PlatLockResult plat_lock_test(const char *path) {
  int fd = plat_disk.open(path, kDiskRead | kDiskWrite | kDiskPlainFile);
  if (fd < 0 && errno == ENOENT) {
    char dir[4096];
    size_t length = strlen(path);
    while (length > 0 && path[length - 1] != '/' && path[length - 1] != '\\') --length;
    if (length >= sizeof dir) return kLockFailed;
    memcpy(dir, path, length);
    dir[length] = '\0';
    const char *where = length > 0 ? dir : ".";
    PlatFileInfo info;
    if (plat_disk.path_info(where, true, &info) != 0) return kLockFailed;
    if (plat_access(where, kAccessWrite) != kAccessOk) {
      errno = EACCES;
      return kLockFailed;
    }
    return kLockTaken;
  }
  if (fd < 0) return kLockFailed;
  if (!is_own_file(fd)) {
    close_keeping_reason(fd);
    return kLockFailed;
  }
  int locked = plat_os_try_lock(fd);
  if (locked == 0) plat_os_unlock(fd);
  close_keeping_reason(fd);
  return locked == 0 ? kLockTaken : locked == 1 ? kLockHeld : kLockFailed;
}

// Reads the id at the start of the lock file; an id whose process ended
// is that of a run that was killed, which holds nothing now.
long plat_lock_holder(const char *path) {
  int fd = plat_disk.open(path, kDiskRead | kDiskPlainFile);
  if (fd < 0) return 0;
  char text[kIdWidth + 2];
  long long got = plat_disk.read(fd, text, sizeof text - 1);
  plat_disk.close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  long id = strtol(text, nullptr, 10);
  return id > 0 && !plat_os_process_gone(id) ? id : 0;
}

// Empties the lock file, so that no later holder is named after a run that
// ended, then unlocks and closes it.
void plat_lock_release(PlatSetupLock *lock) {
  if (lock->fd < 0) return;
  plat_disk.seek(lock->fd, 0, kSeekStart);
  char blank[kIdWidth + 2];
  memset(blank, ' ', sizeof blank);
  blank[kIdWidth] = '\n';
  plat_disk.write(lock->fd, blank, kIdWidth + 1);
  plat_os_unlock(lock->fd);
  plat_disk.close(lock->fd);
  lock->fd = -1;
}
