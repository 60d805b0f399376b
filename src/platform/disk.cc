#include "disk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Opens a file, starting again when a signal broke the call off.
int system_open(const char *path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Reads from a descriptor, starting again when a signal broke the call off.
ssize_t system_read(int fd, void *buf, size_t n) {
  ssize_t got;
  do {
    got = ::read(fd, buf, n);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Writes to a descriptor, starting again when a signal broke the call off.
ssize_t system_write(int fd, const void *buf, size_t n) {
  ssize_t put;
  do {
    put = ::write(fd, buf, n);
  } while (put < 0 && errno == EINTR);
  return put;
}

// Closes a descriptor; never repeated, as the descriptor is gone either way.
int system_close(int fd) { return ::close(fd); }

// Renames a file, replacing the target.
int system_rename(const char *from, const char *to) { return ::rename(from, to); }

// Deletes a file.
int system_unlink(const char *path) { return ::unlink(path); }

// Asks the disk to keep what was written to a descriptor.
int system_sync(int fd) { return ::fsync(fd); }

constexpr PlatDisk kSystemDisk = {system_open,  system_read,   system_write, system_close,
                                  system_rename, system_unlink, system_sync};

}  // namespace

PlatDisk plat_disk = kSystemDisk;

// Puts the operating system's own calls back into the table.
void plat_disk_reset() { plat_disk = kSystemDisk; }
