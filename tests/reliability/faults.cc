#include "faults.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "clock.h"
#include "disk.h"
#include "process.h"
#include "text.h"

namespace {

// The calls in force before the fault went in; every wrapper ends in them.
PlatDisk real;

// The state of the installed fault.
long long byte_budget = 0;      // write-fail-after: bytes still allowed
long long changes_left = 0;     // kill-after-writes: changes still allowed
// kill-at: the kind of operation counted, and how many of it may still run.
int killing_kind = -1;
long long operations_left = 0;
// open-fail-after-access: the name. A plain buffer, not a std::string, as
// the fault goes in while the program's globals are still being made.
char failing_name[256];
constexpr int kMaxTrackedFd = 4096;
// close-fail: which descriptors write; change-copies-of: which copy the name
bool opened_for_writing[kMaxTrackedFd];

// Dies as a power cut or a kill -9 would end it: no flush, no clean-up.
void count_change() {
  if (changes_left-- <= 0) kill_this_process();
}

// Writes while the budget lasts; past it the disk is full.
long long write_until_full(int fd, const void *buf, size_t n) {
  if (byte_budget <= 0) {
    errno = ENOSPC;
    return -1;
  }
  size_t allowed = static_cast<long long>(n) > byte_budget ? static_cast<size_t>(byte_budget) : n;
  long long put = real.write(fd, buf, allowed);
  if (put > 0) byte_budget -= put;
  return put;
}

// Opens and remembers whether the descriptor was opened for writing.
int open_tracking_writers(const char *path, unsigned flags) {
  int fd = real.open(path, flags);
  if (fd >= 0 && fd < kMaxTrackedFd)
    opened_for_writing[fd] = (flags & kDiskWrite) != 0;
  return fd;
}

// Closes; the close of a writer then reports the failure a full or
// failing disk may report only at the close.
int close_failing_writers(int fd) {
  bool writer = fd >= 0 && fd < kMaxTrackedFd && opened_for_writing[fd];
  if (fd >= 0 && fd < kMaxTrackedFd) opened_for_writing[fd] = false;
  int closed = real.close(fd);
  if (!writer || closed != 0) return closed;
  errno = EIO;
  return -1;
}

// Renames nothing.
int rename_failing(const char *, const char *) {
  errno = EIO;
  return -1;
}

// Deletes nothing.
int unlink_failing(const char *) {
  errno = EACCES;
  return -1;
}

// Tells whether the end of path, from the start of one of its parts on,
// is the failing name, case-blind; a final '*' in the name matches any rest.
bool is_failing_name(const char *path) {
  std::string want(failing_name);
  bool prefix = !want.empty() && want.back() == '*';
  if (prefix) want.pop_back();
  std::string p(path);
  for (char &c : p)
    if (c == '\\') c = '/';
  for (size_t start = 0; start < p.size(); ++start) {
    if (start > 0 && p[start - 1] != '/') continue;
    std::string tail = p.substr(start);
    if (prefix && tail.size() > want.size()) tail.resize(want.size());
    if (equal_nocase(tail.c_str(), want.c_str())) return true;
  }
  return false;
}

// Refuses the failing name as if another program had just taken it.
int open_failing_by_name(const char *path, unsigned flags) {
  if (is_failing_name(path)) {
    errno = EACCES;
    return -1;
  }
  return real.open(path, flags);
}

// Tells, for the failing name, that another program holds it: the access
// test fails as a file held without sharing makes it fail.
int access_held_by_name(const char *path, unsigned want) {
  if (is_failing_name(path)) {
    errno = EBUSY;
    return -1;
  }
  return real.access(path, want);
}

// Opens, but not the failing name, which another program holds without
// sharing, as its access test says.
int open_held_by_name(const char *path, unsigned flags) {
  if (is_failing_name(path)) {
    errno = EBUSY;
    return -1;
  }
  return real.open(path, flags);
}

// Opens, and remembers whether the descriptor copies the failing name: a
// plain-file open, as the copies make.
int open_marking_copies(const char *path, unsigned flags) {
  int fd = real.open(path, flags);
  if (fd >= 0 && fd < kMaxTrackedFd)
    opened_for_writing[fd] = (flags & kDiskPlainFile) != 0 && is_failing_name(path);
  return fd;
}

// Reads; what a copy of the failing name reads has one byte changed, as a
// file rewritten by another program while it is copied would.
long long read_changing_copies(int fd, void *buf, size_t n) {
  long long got = real.read(fd, buf, n);
  if (got > 1 && fd >= 0 && fd < kMaxTrackedFd && opened_for_writing[fd])
    static_cast<unsigned char *>(buf)[got - 2] ^= 0x01;
  return got;
}

// Opens, and remembers whether the descriptor is one of the failing name.
int open_marking_name(const char *path, unsigned flags) {
  int fd = real.open(path, flags);
  if (fd >= 0 && fd < kMaxTrackedFd) opened_for_writing[fd] = is_failing_name(path);
  return fd;
}

// Syncs, but not a file of the failing name: its disk reports an error.
int sync_failing_for_name(int fd) {
  if (fd >= 0 && fd < kMaxTrackedFd && opened_for_writing[fd]) {
    errno = EIO;
    return -1;
  }
  return real.sync(fd);
}

// Syncs a directory, but not the failing one (a final separator aside).
int sync_dir_failing_for_name(const char *path) {
  std::string dir(path);
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  if (is_failing_name(dir.c_str())) {
    errno = EIO;
    return -1;
  }
  return real.sync_dir(path);
}

// Counts the write as a change, then writes.
long long write_then_die(int fd, const void *buf, size_t n) {
  count_change();
  return real.write(fd, buf, n);
}

// Counts the rename as a change, then renames.
int rename_then_die(const char *from, const char *to) {
  count_change();
  return real.rename(from, to);
}

// Counts the delete as a change, then deletes.
int unlink_then_die(const char *path) {
  count_change();
  return real.unlink(path);
}

// The kinds of operation that kill-at counts, by their names in the fault.
const char *const kOperationNames[] = {"open", "write", "rename", "delete",
                                       "sync", "truncate", "reserve"};
enum DiskOperation { kOpOpen, kOpWrite, kOpRename, kOpDelete, kOpSync, kOpTruncate, kOpReserve };

// Dies in place of the operation of the counted kind whose turn has come.
void meet(DiskOperation op) {
  if (op == killing_kind && --operations_left <= 0) kill_this_process();
}

// Counts the open, and an open that empties a file as a truncation too.
int open_counted(const char *path, unsigned flags) {
  meet(kOpOpen);
  if ((flags & kDiskTruncate) != 0) meet(kOpTruncate);
  return real.open(path, flags);
}

// Counts the write, then writes.
long long write_counted(int fd, const void *buf, size_t n) {
  meet(kOpWrite);
  return real.write(fd, buf, n);
}

// Counts the rename, then renames.
int rename_counted(const char *from, const char *to) {
  meet(kOpRename);
  return real.rename(from, to);
}

// Counts the delete, then deletes.
int unlink_counted(const char *path) {
  meet(kOpDelete);
  return real.unlink(path);
}

// Counts the sync of a file, then syncs it.
int sync_counted(int fd) {
  meet(kOpSync);
  return real.sync(fd);
}

// Counts the sync of a directory, then syncs it.
int sync_dir_counted(const char *path) {
  meet(kOpSync);
  return real.sync_dir(path);
}

// Setting space aside is a reservation; giving it back cuts the file.
int reserve_counted(int fd, long long bytes) {
  meet(bytes > 0 ? kOpReserve : kOpTruncate);
  return real.reserve(fd, bytes);
}

// Reads "KIND:N" after "kill-at=" into the kind and a count of at least 1;
// false when fault is not of that form.
bool kill_at(const char *fault, int *kind, long long *n) {
  const char kKillAt[] = "kill-at=";
  if (strncmp(fault, kKillAt, strlen(kKillAt)) != 0) return false;
  const char *name = fault + strlen(kKillAt);
  const char *colon = strchr(name, ':');
  if (colon == nullptr) return false;
  for (int k = 0; k < static_cast<int>(sizeof kOperationNames / sizeof kOperationNames[0]); ++k) {
    const char *known = kOperationNames[k];
    if (static_cast<size_t>(colon - name) != strlen(known) ||
        strncmp(name, known, strlen(known)) != 0)
      continue;
    char *end = nullptr;
    errno = 0;
    long long count = strtoll(colon + 1, &end, 10);
    if (errno != 0 || end == colon + 1 || *end != '\0' || count < 1) return false;
    *kind = k;
    *n = count;
    return true;
  }
  return false;
}

// Reads the number after "name=" in fault into *value; false when fault is
// not of that form or the number is not a whole, non-negative decimal.
bool number_after(const char *fault, const char *name, long long *value) {
  size_t length = strlen(name);
  if (strncmp(fault, name, length) != 0 || fault[length] != '=') return false;
  const char *digits = fault + length + 1;
  char *end = nullptr;
  errno = 0;
  long long n = strtoll(digits, &end, 10);
  if (errno != 0 || end == digits || *end != '\0' || n < 0) return false;
  *value = n;
  return true;
}

}  // namespace

// Puts the wrappers of the one fault named into the table.
bool install_fault(const char *fault) {
  real = plat_disk;
  const char kOpenFail[] = "open-fail-after-access=";
  const char kCorruptCopies[] = "change-copies-of=";
  const char kHeld[] = "held=";
  const char kSyncFail[] = "sync-fail=";
  const char kDirSyncFail[] = "dir-sync-fail=";
  long long n = 0;
  int kind = -1;
  if (number_after(fault, "write-fail-after", &n)) {
    byte_budget = n;
    plat_disk.write = write_until_full;
  } else if (strcmp(fault, "close-fail") == 0) {
    memset(opened_for_writing, 0, sizeof opened_for_writing);
    plat_disk.open = open_tracking_writers;
    plat_disk.close = close_failing_writers;
  } else if (strcmp(fault, "rename-fail") == 0) {
    plat_disk.rename = rename_failing;
  } else if (strcmp(fault, "unlink-fail") == 0) {
    plat_disk.unlink = unlink_failing;
  } else if (strncmp(fault, kOpenFail, strlen(kOpenFail)) == 0 &&
             fault[strlen(kOpenFail)] != '\0') {
    if (!copy_text(failing_name, sizeof failing_name, fault + strlen(kOpenFail))) return false;
    plat_disk.open = open_failing_by_name;
  } else if (strncmp(fault, kCorruptCopies, strlen(kCorruptCopies)) == 0 &&
             fault[strlen(kCorruptCopies)] != '\0') {
    if (!copy_text(failing_name, sizeof failing_name, fault + strlen(kCorruptCopies)))
      return false;
    memset(opened_for_writing, 0, sizeof opened_for_writing);
    plat_disk.open = open_marking_copies;
    plat_disk.read = read_changing_copies;
  } else if (strncmp(fault, kHeld, strlen(kHeld)) == 0 && fault[strlen(kHeld)] != '\0') {
    if (!copy_text(failing_name, sizeof failing_name, fault + strlen(kHeld))) return false;
    plat_disk.access = access_held_by_name;
    plat_disk.open = open_held_by_name;
  } else if (strncmp(fault, kSyncFail, strlen(kSyncFail)) == 0 &&
             fault[strlen(kSyncFail)] != '\0') {
    if (!copy_text(failing_name, sizeof failing_name, fault + strlen(kSyncFail))) return false;
    memset(opened_for_writing, 0, sizeof opened_for_writing);
    plat_disk.open = open_marking_name;
    plat_disk.sync = sync_failing_for_name;
  } else if (strncmp(fault, kDirSyncFail, strlen(kDirSyncFail)) == 0 &&
             fault[strlen(kDirSyncFail)] != '\0') {
    if (!copy_text(failing_name, sizeof failing_name, fault + strlen(kDirSyncFail)))
      return false;
    plat_disk.sync_dir = sync_dir_failing_for_name;
  } else if (number_after(fault, "clock", &n)) {
    plat_clock_set(n);
  } else if (number_after(fault, "kill-after-writes", &n)) {
    changes_left = n;
    plat_disk.write = write_then_die;
    plat_disk.rename = rename_then_die;
    plat_disk.unlink = unlink_then_die;
  } else if (kill_at(fault, &kind, &n)) {
    killing_kind = kind;
    operations_left = n;
    plat_disk.open = open_counted;
    plat_disk.write = write_counted;
    plat_disk.rename = rename_counted;
    plat_disk.unlink = unlink_counted;
    plat_disk.sync = sync_counted;
    plat_disk.sync_dir = sync_dir_counted;
    plat_disk.reserve = reserve_counted;
  } else {
    return false;
  }
  return true;
}

// Reads the variable; unset or empty means no fault.
bool install_fault_from_environment() {
  const char *fault = getenv(kFaultVariable);
  if (fault == nullptr || fault[0] == '\0') return true;
  return install_fault(fault);
}
