// The POSIX side of the platform layer: every call this layer makes to the
// operating system, behind the disk-call table and the services of os.h.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <new>

#include "disk.h"
#include "os.h"

struct PlatDirList {
  DIR *dir;
};

namespace {

// Turns the flags of an open into the system's own.
int system_flags(unsigned flags) {
  bool reads = (flags & kDiskRead) != 0;
  bool writes = (flags & kDiskWrite) != 0;
  int f = reads && writes ? O_RDWR : (writes ? O_WRONLY : O_RDONLY);
  if (flags & kDiskCreate) f |= O_CREAT;
  if (flags & kDiskTruncate) f |= O_TRUNC;
  if (flags & kDiskAppend) f |= O_APPEND;
  if (flags & kDiskExclusive) f |= O_EXCL;
  return f | O_CLOEXEC;
}

// Opens a file, starting again when a signal broke the call off.
int system_open(const char *path, unsigned flags) {
  int fd;
  do {
    fd = ::open(path, system_flags(flags), 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Reads from a descriptor, starting again when a signal broke the call off.
long long system_read(int fd, void *buf, size_t n) {
  ssize_t got;
  do {
    got = ::read(fd, buf, n);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Writes to a descriptor, starting again when a signal broke the call off.
long long system_write(int fd, const void *buf, size_t n) {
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

// Moves the position of a descriptor.
long long system_seek(int fd, long long offset, PlatSeekFrom from) {
  int whence = from == kSeekStart ? SEEK_SET : (from == kSeekCurrent ? SEEK_CUR : SEEK_END);
  return static_cast<long long>(lseek(fd, static_cast<off_t>(offset), whence));
}

// Describes a file from its stat record; read-only means no write bits,
// so that it holds for root as well.
void describe(const struct stat &st, PlatFileInfo *info) {
  info->is_directory = S_ISDIR(st.st_mode);
  info->is_regular = S_ISREG(st.st_mode);
  info->is_hidden = false;
  info->read_only = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  info->size = static_cast<long long>(st.st_size);
  info->device = static_cast<unsigned long long>(st.st_dev);
  info->file_id = static_cast<unsigned long long>(st.st_ino);
  info->changed_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Describes an open file.
int system_file_info(int fd, PlatFileInfo *info) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  describe(st, info);
  return 0;
}

// Describes a file by name, following a link or not.
int system_path_info(const char *path, bool follow_links, PlatFileInfo *info) {
  struct stat st;
  if ((follow_links ? stat(path, &st) : lstat(path, &st)) != 0) return -1;
  describe(st, info);
  return 0;
}

// Tests what this process may do with a file.
int system_access(const char *path, unsigned want) {
  int mode = ((want & kDiskRead) ? R_OK : 0) | ((want & kDiskWrite) ? W_OK : 0);
  return ::access(path, mode == 0 ? F_OK : mode);
}

// Starts listing a directory.
PlatDirList *system_open_dir(const char *path) {
  DIR *dir = opendir(path);
  if (dir == nullptr) return nullptr;
  PlatDirList *d = new (std::nothrow) PlatDirList{dir};
  if (d == nullptr) closedir(dir);
  return d;
}

// The next entry's name, or null at the end.
const char *system_read_dir(PlatDirList *d) {
  struct dirent *e = readdir(d->dir);
  return e == nullptr ? nullptr : e->d_name;
}

// Ends a listing.
void system_close_dir(PlatDirList *d) {
  closedir(d->dir);
  delete d;
}

constexpr PlatDisk kSystemDisk = {
    system_open,      system_read,     system_write,    system_close,
    system_rename,    system_unlink,   system_sync,     system_seek,
    system_file_info, system_path_info, system_access,  system_open_dir,
    system_read_dir,  system_close_dir};

}  // namespace

PlatDisk plat_disk = kSystemDisk;

// Puts the operating system's own calls back into the table.
void plat_disk_reset() { plat_disk = kSystemDisk; }

// The operating system's own calls.
const PlatDisk &plat_system_disk() { return kSystemDisk; }

const PlatShellKind kPlatShell = kShellPosix;

// This process's number.
long plat_os_process_id() { return static_cast<long>(getpid()); }

// A process is gone when a signal cannot reach it for want of a process.
bool plat_os_process_gone(long pid) {
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Sleeps, going on after a signal woke it early.
void plat_os_sleep_ms(int ms) {
  if (ms <= 0) return;
  struct timespec left;
  left.tv_sec = ms / 1000;
  left.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Tells whether standard output is a terminal.
bool plat_os_stdout_is_console() { return isatty(STDOUT_FILENO) == 1; }

// Writes the UTF-8 bytes as they are.
void plat_os_write_stdout(const char *text, size_t n) { fwrite(text, 1, n, stdout); }

// Text files here are UTF-8 with line feeds, as the text is already.
long plat_os_file_text(const char *text, size_t n, char *out, size_t size) {
  if (n > size) return -1;
  memcpy(out, text, n);
  return static_cast<long>(n);
}

// Runs the command line through /bin/sh.
int plat_os_run(const char *command_line) {
  int status = system(command_line);
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Reads the current directory.
bool plat_os_current_dir(char *out, size_t size) { return getcwd(out, size) != nullptr; }

// A path from the root starts with the separator.
bool plat_os_is_absolute(const char *path) { return path[0] == '/'; }
