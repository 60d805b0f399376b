// The POSIX side of the platform layer: every call this layer makes to the
// operating system, behind the disk-call table and the services of os.h.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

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
  unsigned char type;  // d_type of the entry read last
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
  // A pipe opened without O_NONBLOCK would wait for a writer.
  if (flags & kDiskPlainFile) f |= O_NOFOLLOW | O_NONBLOCK;
  return f | O_CLOEXEC;
}

// Refuses a descriptor that is not a regular file, for kDiskPlainFile; the
// descriptor is closed then.
int keep_if_plain(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
  ::close(fd);
  errno = EINVAL;
  return -1;
}

// Opens a file, starting again when a signal broke the call off.
int system_open(const char *path, unsigned flags) {
  int fd;
  do {
    fd = ::open(path, system_flags(flags), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && (flags & kDiskPlainFile)) return keep_if_plain(fd);
  // A pipe without a reader, opened to write without waiting, is refused
  // as any pipe is.
  if (fd < 0 && errno == ENXIO && (flags & kDiskPlainFile)) errno = EINVAL;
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

// Sets space aside without changing the size (never by writing zeros, as
// a portable fallback would), or gives back what lies past the end.
int system_reserve(int fd, long long bytes) {
#if defined(__linux__)
  int done;
  if (bytes > 0) {
    do {
      done = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
    } while (done != 0 && errno == EINTR);
    return done;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  do {
    done = ftruncate(fd, st.st_size);
  } while (done != 0 && errno == EINTR);
  return done;
#else
  (void)fd;
  (void)bytes;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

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
  info->is_link = S_ISLNK(st.st_mode);
  info->mode = static_cast<unsigned>(st.st_mode & 07777);
  // The process's user does not change while it runs: asked once.
  static const uid_t kUser = geteuid();
  info->is_mine = st.st_uid == kUser;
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
  PlatDirList *d = new (std::nothrow) PlatDirList{dir, DT_UNKNOWN};
  if (d == nullptr) closedir(dir);
  return d;
}

// The next entry's name, or null at the end.
const char *system_read_dir(PlatDirList *d) {
  struct dirent *e = readdir(d->dir);
  if (e == nullptr) {
    d->type = DT_UNKNOWN;
    return nullptr;
  }
  d->type = e->d_type;
  return e->d_name;
}

// Ends a listing.
void system_close_dir(PlatDirList *d) {
  closedir(d->dir);
  delete d;
}

// The entry's type as the directory holds it; a file system that keeps
// none there gives DT_UNKNOWN.
PlatListedKind system_listed_kind(PlatDirList *d) {
  if (d->type == DT_REG) return kListedRegular;
  if (d->type == DT_UNKNOWN || d->type == DT_LNK) return kListedUnknown;
  return kListedNotRegular;
}

// Makes a directory for this user alone.
int system_make_dir(const char *path) { return ::mkdir(path, 0700); }

// Removes an empty directory.
int system_remove_dir(const char *path) { return ::rmdir(path); }

// Narrows the permission bits of a descriptor.
int system_set_mode(int fd, unsigned mode) { return fchmod(fd, static_cast<mode_t>(mode)); }

// Sets the modification time of a file, not through a link; the access
// time becomes now.
int system_set_times(const char *path, long long changed_ns) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_NOW;
  times[1].tv_sec = static_cast<time_t>(changed_ns / 1000000000LL);
  times[1].tv_nsec = static_cast<long>(changed_ns % 1000000000LL);
  return utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW);
}

// Syncs a directory through a descriptor of its own; a file system that
// cannot sync a directory (EINVAL) keeps its entries by other means.
int system_sync_dir(const char *path) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  int synced = ::fsync(fd);
  int reason = errno;
  ::close(fd);
  if (synced != 0 && reason == EINVAL) return 0;
  errno = reason;
  return synced;
}

constexpr PlatDisk kSystemDisk = {
    system_open,      system_read,     system_write,    system_close,
    system_rename,    system_unlink,   system_sync,     system_seek,
    system_file_info, system_path_info, system_access,  system_open_dir,
    system_read_dir,  system_close_dir, system_reserve,  system_make_dir,
    system_remove_dir, system_set_mode, system_set_times, system_sync_dir,
    system_listed_kind};

}  // namespace

PlatDisk plat_disk = kSystemDisk;

// Puts the operating system's own calls back into the table.
void plat_disk_reset() { plat_disk = kSystemDisk; }

// The operating system's own calls.
const PlatDisk &plat_system_disk() { return kSystemDisk; }

const PlatShellKind kPlatShell = kShellPosix;
const size_t kPlatCommandMost = 2047;
const int kPlatNotFoundStatus = 127;
const bool kPlatLogInUtf16 = false;
const bool kPlatFindsNamesCaseBlind = false;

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

void plat_os_write_stdout_bytes(const void *bytes, size_t n) { fwrite(bytes, 1, n, stdout); }

const char kPlatOsTempDir[] = "/tmp/";

namespace {

// Milliseconds of a monotonic clock.
long long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The process group of the command running now, 0 between commands:
// what a signal that ends this run ends first.
volatile sig_atomic_t g_command_group = 0;

// Where the line of a run ended by a signal goes besides standard output.
void (*g_last_line)(const char *text, size_t n) = nullptr;

// Asks the system to send sig to this process when its parent ends, and
// ends at once when the parent (parent) has ended already. Linux only;
// elsewhere the parent's own end is all there is.
void die_with_parent(int sig, pid_t parent) {
#if defined(__linux__)
  prctl(PR_SET_PDEATHSIG, sig);
#else
  (void)sig;
#endif
  if (getppid() != parent) raise(sig);
}

// In the command: the null device as input, the pipe as output and error,
// and /bin/sh in its place, ended when its guard ends. Only
// async-signal-safe calls here.
[[noreturn]] void become_command(const char *command_line, int out, pid_t guard) {
  die_with_parent(SIGKILL, guard);
  int null_in = ::open("/dev/null", O_RDONLY);
  if (null_in < 0 || dup2(null_in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
      dup2(out, STDERR_FILENO) < 0)
    _exit(127);
  signal(SIGPIPE, SIG_DFL);
  execl("/bin/sh", "sh", "-c", command_line, static_cast<char *>(nullptr));
  _exit(127);
}

// In the guard: ends its process group, the command and all it started.
void end_own_group(int) { kill(0, SIGKILL); }

// Closes every descriptor from 3 up but keep: the guard, a copy of the
// run that never execs, must not hold the run's lock or log open.
void close_all_but(int keep) {
  long most = sysconf(_SC_OPEN_MAX);
  int bound = most > 0 && most < 65536 ? static_cast<int>(most) : 65536;
  for (int fd = 3; fd < bound; ++fd)
    if (fd != keep) ::close(fd);
}

// The child of the run that leads the command's process group: it starts
// the command and waits for it, and when the run ends first, by whatever
// signal, it ends the whole group, so that no archiver outlives its run
// (a grandchild of a shell script never gets a parent-death signal of
// its own). It ends as the command ended. Only async-signal-safe calls.
[[noreturn]] void guard_command(const char *command_line, int out, pid_t run) {
  setpgid(0, 0);
  struct sigaction end;
  memset(&end, 0, sizeof end);
  end.sa_handler = end_own_group;
  sigemptyset(&end.sa_mask);
  const int ending[] = {SIGTERM, SIGINT, SIGHUP};
  for (int sig : ending) sigaction(sig, &end, nullptr);
  die_with_parent(SIGTERM, run);
  close_all_but(out);
  pid_t self = getpid();
  pid_t command = fork();
  if (command < 0) _exit(127);
  if (command == 0) become_command(command_line, out, self);
  ::close(out);
  int status = 0;
  while (waitpid(command, &status, 0) < 0)
    if (errno != EINTR) _exit(127);
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  signal(WTERMSIG(status), SIG_DFL);
  kill(getpid(), WTERMSIG(status));
  _exit(128 + WTERMSIG(status));
}

// Passes what the command wrote on to standard output up to the cap and
// drops the rest; false at the end of its output.
bool pass_output(int in, const PlatRunLimits &limits, size_t *passed, bool *cut) {
  char block[4096];
  ssize_t got;
  do {
    got = ::read(in, block, sizeof block);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  size_t n = static_cast<size_t>(got);
  size_t room = limits.output_cap - *passed;
  if (n > room) *cut = true;
  size_t take = n < room ? n : room;
  if (take > 0 && limits.sink != nullptr) limits.sink(block, take);
  else if (take > 0) fwrite(block, 1, take, stdout);
  *passed += take;
  return true;
}

// Milliseconds left before the deadline (-1: no deadline), at least 0.
int wait_left(long long deadline) {
  if (deadline < 0) return 200;
  long long left = deadline - now_ms();
  if (left <= 0) return 0;
  return left > 200 ? 200 : static_cast<int>(left);
}

// Waits up to ms milliseconds for something to read (or the end) on fd.
bool ready_to_read(int fd, int ms = 0) {
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

// Reaps the child without waiting; true once it has ended.
bool reaped(pid_t pid, int *status) {
  pid_t got;
  do {
    got = waitpid(pid, status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  return got == pid || (got < 0 && errno == ECHILD);
}

}  // namespace

// Runs the command line through /bin/sh in a process group of its own,
// reading its output until it ends or the time limit passes; then the
// whole group is ended.
PlatRunOutcome plat_os_run(const char *command_line, const PlatRunLimits &limits) {
  PlatRunOutcome outcome = {kRunNotStarted, -1, false};
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return outcome;
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return outcome;
  }
  if (pid == 0) guard_command(command_line, pipe_fds[1], parent);
  setpgid(pid, pid);
  g_command_group = pid;
  ::close(pipe_fds[1]);
  long long deadline = limits.time_limit_s > 0 ? now_ms() + 1000LL * limits.time_limit_s : -1;
  size_t passed = 0;
  bool open = true;
  int status = 0;
  bool ended = false;
  while (!ended) {
    if (deadline >= 0 && now_ms() >= deadline) break;
    if (open) {
      if (ready_to_read(pipe_fds[0], wait_left(deadline)))
        open = pass_output(pipe_fds[0], limits, &passed, &outcome.output_cut);
    } else {
      plat_os_sleep_ms(wait_left(deadline) < 20 ? wait_left(deadline) : 20);
    }
    ended = reaped(pid, &status);
  }
  if (!ended) {
    // The group is still there while the command runs: all it started ends.
    kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.end = kRunTimedOut;
  } else {
    // What the command wrote just before it ended is still in the pipe; a
    // process it left behind that keeps writing is not waited for long.
    long long until = now_ms() + 1000;
    while (open && now_ms() < until && ready_to_read(pipe_fds[0]))
      open = pass_output(pipe_fds[0], limits, &passed, &outcome.output_cut);
    outcome.end = WIFEXITED(status) ? kRunExited : kRunSignalled;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  g_command_group = 0;
  ::close(pipe_fds[0]);
  return outcome;
}

namespace {

// Writes the decimal digits of n (0 to 999) at out; the count written.
size_t put_number(int n, char *out) {
  char digits[3];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && count < sizeof digits);
  for (size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
  return count;
}

// Ends the command running, with all it started, then this run, with
// one line saying why. Only async-signal-safe calls: what standard
// output's buffer holds is lost, as with any sudden end.
void end_run(int sig) {
  pid_t group = g_command_group;
  if (group > 0) kill(-group, SIGKILL);
  char line[64] = "\n\xE2\x96\xA0 Ended by signal ";
  size_t n = strlen(line);
  n += put_number(sig, line + n);
  const char rest[] = "; exit code ";
  memcpy(line + n, rest, sizeof rest - 1);
  n += sizeof rest - 1;
  n += put_number(128 + sig, line + n);
  line[n++] = '.';
  line[n++] = '\n';
  ssize_t ignored = ::write(STDOUT_FILENO, line, n);
  (void)ignored;
  if (g_last_line != nullptr) g_last_line(line + 1, n - 1);
  _exit(128 + sig);
}

}  // namespace

// A signal that asks the run to end ends its command first.
void plat_os_end_on_signals(void (*last_line)(const char *text, size_t n)) {
  g_last_line = last_line;
  struct sigaction end;
  memset(&end, 0, sizeof end);
  end.sa_handler = end_run;
  sigemptyset(&end.sa_mask);
  const int ending[] = {SIGTERM, SIGINT, SIGHUP};
  for (int sig : ending) sigaddset(&end.sa_mask, sig);
  for (int sig : ending) sigaction(sig, &end, nullptr);
}

// Opens what of standard input, output and error is closed on the null
// device, lowest first, so that each takes its own number.
void plat_os_open_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null_fd = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
}

// Text files here are UTF-8 with line feeds, as the text is already.
long plat_os_file_text(const char *text, size_t n, char *out, size_t size) {
  if (n > size) return -1;
  memcpy(out, text, n);
  return static_cast<long>(n);
}

// Reads the current directory.
bool plat_os_current_dir(char *out, size_t size) { return getcwd(out, size) != nullptr; }

// Linux names the running program's file in /proc.
bool plat_os_program_file(char *out, size_t size) {
  ssize_t n = readlink("/proc/self/exe", out, size);
  if (n <= 0 || static_cast<size_t>(n) >= size) return false;
  out[n] = '\0';
  return true;
}

bool plat_os_set_env(const char *name, const char *value) {
  return setenv(name, value, 1) == 0;
}

// A path from the root starts with the separator.
bool plat_os_is_absolute(const char *path) { return path[0] == '/'; }

// A whole-file lock of the open file description: exec'd children do not
// inherit it, as every descriptor here is opened close-on-exec.
int plat_os_try_lock(int fd) {
  int locked;
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return 0;
  return errno == EWOULDBLOCK ? 1 : -1;
}

// Lets go of the whole-file lock.
void plat_os_unlock(int fd) { flock(fd, LOCK_UN); }
