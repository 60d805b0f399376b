// The Windows side of the platform layer: every call this layer makes to
// the operating system, behind the disk-call table and the services of
// os.h. Names are UTF-8 inside and UTF-16 at the API; files are opened
// deny none (share read, write and delete), so that other programs may
// use them while razozaz has them open.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "disk.h"
#include "os.h"
#include "path_size.h"

struct PlatDirList {
  HANDLE find;
  bool first_pending;  // data holds the first entry, not yet delivered
  WIN32_FIND_DATAW data;
  char name[MAX_PATH * 4];
};

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The open files; a descriptor is an index into this table.
constexpr int kMaxFiles = 512;
HANDLE g_files[kMaxFiles];

// Sets errno from the last Windows error; a sharing or lock violation is
// EBUSY, a file that another program holds, which an open may wait for.
void set_errno_from_last_error() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
      errno = ENOENT;
      break;
    case ERROR_DIRECTORY:
      errno = ENOTDIR;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_NOT_SAME_DEVICE:
      errno = EXDEV;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EBUSY;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      errno = EACCES;
      break;
    case ERROR_TOO_MANY_OPEN_FILES:
      errno = EMFILE;
      break;
    default:
      errno = EIO;
  }
}

// A UTF-16 copy of a UTF-8 text, on the heap; null (errno set) when the
// text is no UTF-8 or memory runs out.
std::unique_ptr<wchar_t[]> wide(const char *text) {
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (n <= 0) {
    errno = ENOENT;
    return nullptr;
  }
  std::unique_ptr<wchar_t[]> out(new (std::nothrow) wchar_t[n]);
  if (!out || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out.get(), n) != n) {
    errno = ENOMEM;
    return nullptr;
  }
  return out;
}

// The handle behind a descriptor, or null for one that is not open.
HANDLE handle_of(int fd) {
  if (fd < 0 || fd >= kMaxFiles || g_files[fd] == nullptr) {
    errno = EBADF;
    return nullptr;
  }
  return g_files[fd];
}

// How an open treats an existing or missing file.
DWORD disposition(unsigned flags) {
  if (flags & kDiskCreate) {
    if (flags & kDiskExclusive) return CREATE_NEW;
    return (flags & kDiskTruncate) ? CREATE_ALWAYS : OPEN_ALWAYS;
  }
  return (flags & kDiskTruncate) ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

// The rights an open asks for; appending asks for the right to append
// only, so that every write goes to the end of the file.
DWORD rights(unsigned flags) {
  DWORD r = (flags & kDiskRead) ? GENERIC_READ : 0;
  if (flags & kDiskWrite) {
    r |= (flags & kDiskAppend) ? (FILE_GENERIC_WRITE & ~FILE_WRITE_DATA) : GENERIC_WRITE;
  }
  return r;
}

// Tells whether an open handle is a regular file that is no link or
// reparse point; errno says why not.
bool is_plain(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION d;
  if (!GetFileInformationByHandle(h, &d) || GetFileType(h) != FILE_TYPE_DISK) {
    errno = EINVAL;
    return false;
  }
  if (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    errno = ELOOP;
    return false;
  }
  if (d.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    errno = EINVAL;
    return false;
  }
  return true;
}

// Opens a file deny none and gives it a descriptor.
int system_open(const char *path, unsigned flags) {
  std::unique_ptr<wchar_t[]> name = wide(path);
  if (!name) return -1;
  int fd = 0;
  while (fd < kMaxFiles && g_files[fd] != nullptr) ++fd;
  if (fd == kMaxFiles) {
    errno = EMFILE;
    return -1;
  }
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (flags & kDiskPlainFile) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE h = CreateFileW(name.get(), rights(flags), kShareAll, nullptr, disposition(flags),
                         attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    // A directory is refused as such, not as a file this user may not open.
    DWORD a = GetFileAttributesW(name.get());
    if ((flags & kDiskPlainFile) && a != INVALID_FILE_ATTRIBUTES &&
        (a & FILE_ATTRIBUTE_DIRECTORY))
      errno = EISDIR;
    return -1;
  }
  if ((flags & kDiskPlainFile) && !is_plain(h)) {
    CloseHandle(h);
    return -1;
  }
  g_files[fd] = h;
  return fd;
}

// Reads up to n bytes; 0 at the end of the file.
long long system_read(int fd, void *buf, size_t n) {
  HANDLE h = handle_of(fd);
  if (h == nullptr) return -1;
  DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  DWORD got = 0;
  if (!ReadFile(h, buf, want, &got, nullptr)) {
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    set_errno_from_last_error();
    return -1;
  }
  return got;
}

// Writes up to n bytes; how many went out.
long long system_write(int fd, const void *buf, size_t n) {
  HANDLE h = handle_of(fd);
  if (h == nullptr) return -1;
  DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
  DWORD put = 0;
  if (!WriteFile(h, buf, want, &put, nullptr)) {
    set_errno_from_last_error();
    return -1;
  }
  return put;
}

// Closes a descriptor; it is free again either way.
int system_close(int fd) {
  HANDLE h = handle_of(fd);
  if (h == nullptr) return -1;
  g_files[fd] = nullptr;
  if (!CloseHandle(h)) {
    set_errno_from_last_error();
    return -1;
  }
  return 0;
}

// Renames a file over the target, and returns only once the rename is on
// the disk.
int system_rename(const char *from, const char *to) {
  std::unique_ptr<wchar_t[]> wide_from = wide(from);
  std::unique_ptr<wchar_t[]> wide_to = wide(to);
  if (!wide_from || !wide_to) return -1;
  if (!MoveFileExW(wide_from.get(), wide_to.get(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    set_errno_from_last_error();
    return -1;
  }
  return 0;
}

// Deletes a file.
int system_unlink(const char *path) {
  std::unique_ptr<wchar_t[]> name = wide(path);
  if (!name) return -1;
  if (!DeleteFileW(name.get())) {
    set_errno_from_last_error();
    return -1;
  }
  return 0;
}

// Asks the disk to keep what was written.
int system_sync(int fd) {
  HANDLE h = handle_of(fd);
  if (h == nullptr) return -1;
  if (!FlushFileBuffers(h)) {
    set_errno_from_last_error();
    return -1;
  }
  return 0;
}

// Moves the position of a descriptor.
long long system_seek(int fd, long long offset, PlatSeekFrom from) {
  HANDLE h = handle_of(fd);
  if (h == nullptr) return -1;
  DWORD method = from == kSeekStart ? FILE_BEGIN : (from == kSeekCurrent ? FILE_CURRENT : FILE_END);
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER moved;
  if (!SetFilePointerEx(h, distance, &moved, method)) {
    set_errno_from_last_error();
    return -1;
  }
  return moved.QuadPart;
}

// Describes the file behind an open handle.
int describe(HANDLE h, PlatFileInfo *info) {
  BY_HANDLE_FILE_INFORMATION d;
  if (!GetFileInformationByHandle(h, &d)) {
    set_errno_from_last_error();
    return -1;
  }
  DWORD a = d.dwFileAttributes;
  info->is_directory = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info->is_regular = (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  info->is_hidden = (a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
  info->read_only = (a & FILE_ATTRIBUTE_READONLY) != 0;
  info->size = (static_cast<long long>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  info->device = d.dwVolumeSerialNumber;
  info->file_id = (static_cast<unsigned long long>(d.nFileIndexHigh) << 32) | d.nFileIndexLow;
  // The last write time counts in 100 ns steps.
  info->changed_ns = static_cast<long long>(
      ((static_cast<unsigned long long>(d.ftLastWriteTime.dwHighDateTime) << 32) |
       d.ftLastWriteTime.dwLowDateTime) * 100ULL);
  info->is_link = (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  info->mode = 0;
  info->is_mine = true;
  return 0;
}

// Describes an open file.
int system_file_info(int fd, PlatFileInfo *info) {
  HANDLE h = handle_of(fd);
  return h == nullptr ? -1 : describe(h, info);
}

// Opens a file or directory by name with the given rights, deny none;
// INVALID_HANDLE_VALUE with errno set when it cannot be.
HANDLE open_by_name(const char *path, DWORD access, DWORD flags) {
  std::unique_ptr<wchar_t[]> name = wide(path);
  if (!name) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileW(name.get(), access, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) set_errno_from_last_error();
  return h;
}

// Describes a file or directory by name.
int system_path_info(const char *path, bool follow_links, PlatFileInfo *info) {
  HANDLE h = open_by_name(path, FILE_READ_ATTRIBUTES,
                          follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  if (h == INVALID_HANDLE_VALUE) return -1;
  int described = describe(h, info);
  CloseHandle(h);
  return described;
}

// Tests what this process may do with a file by opening it so, deny none:
// a file that another program holds without sharing is not accessible.
int system_access(const char *path, unsigned want) {
  DWORD access = FILE_READ_ATTRIBUTES;
  if (want & kDiskRead) access |= GENERIC_READ;
  if (want & kDiskWrite) access |= GENERIC_WRITE;
  HANDLE h = open_by_name(path, access, 0);
  if (h == INVALID_HANDLE_VALUE) return -1;
  CloseHandle(h);
  return 0;
}

// Starts listing a directory; its entries come by their long names.
PlatDirList *system_open_dir(const char *path) {
  char pattern[kPlatPathSize];
  size_t n = strlen(path);
  bool ends_with_separator = n > 0 && (path[n - 1] == '\\' || path[n - 1] == '/' || path[n - 1] == ':');
  int made = snprintf(pattern, sizeof pattern, "%s%s*", path, ends_with_separator ? "" : "\\");
  if (made < 0 || static_cast<size_t>(made) >= sizeof pattern) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  std::unique_ptr<wchar_t[]> name = wide(pattern);
  if (!name) return nullptr;
  std::unique_ptr<PlatDirList> d(new (std::nothrow) PlatDirList);
  if (!d) {
    errno = ENOMEM;
    return nullptr;
  }
  d->find = FindFirstFileExW(name.get(), FindExInfoBasic, &d->data, FindExSearchNameMatch,
                             nullptr, 0);
  if (d->find == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      set_errno_from_last_error();
      return nullptr;
    }
    d->first_pending = false;
  } else {
    d->first_pending = true;
  }
  return d.release();
}

// The next entry's name in UTF-8, or null at the end; a name that does
// not fit is passed over.
const char *system_read_dir(PlatDirList *d) {
  while (d->find != INVALID_HANDLE_VALUE) {
    if (!d->first_pending && !FindNextFileW(d->find, &d->data)) return nullptr;
    d->first_pending = false;
    int n = WideCharToMultiByte(CP_UTF8, 0, d->data.cFileName, -1, d->name, sizeof d->name,
                                nullptr, nullptr);
    if (n > 0) return d->name;
  }
  return nullptr;
}

// The attributes the listing gives with each name; a reparse point is
// described by what it points to.
PlatListedKind system_listed_kind(PlatDirList *d) {
  DWORD a = d->data.dwFileAttributes;
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) return kListedUnknown;
  if (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN |
           FILE_ATTRIBUTE_SYSTEM))
    return kListedNotRegular;
  return kListedRegular;
}

// Ends a listing.
void system_close_dir(PlatDirList *d) {
  if (d->find != INVALID_HANDLE_VALUE) FindClose(d->find);
  delete d;
}

// Sets nothing aside: the file system finds space as the bytes come.
int system_reserve(int, long long) {
  errno = EOPNOTSUPP;
  return -1;
}

// Makes a directory; it takes the rights of the directory it is in.
int system_make_dir(const char *path) {
  std::unique_ptr<wchar_t[]> name = wide(path);
  if (!name) return -1;
  if (!CreateDirectoryW(name.get(), nullptr)) {
    set_errno_from_last_error();
    return -1;
  }
  return 0;
}

// Removes an empty directory.
int system_remove_dir(const char *path) {
  std::unique_ptr<wchar_t[]> name = wide(path);
  if (!name) return -1;
  if (!RemoveDirectoryW(name.get())) {
    set_errno_from_last_error();
    return -1;
  }
  return 0;
}

// A new file takes the rights of its directory; there are no bits to narrow.
int system_set_mode(int fd, unsigned) { return handle_of(fd) == nullptr ? -1 : 0; }

// Sets the last write time of a file, not through a link.
int system_set_times(const char *path, long long changed_ns) {
  HANDLE h = open_by_name(path, FILE_WRITE_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT);
  if (h == INVALID_HANDLE_VALUE) return -1;
  unsigned long long ticks = static_cast<unsigned long long>(changed_ns) / 100ULL;
  FILETIME written;
  written.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFULL);
  written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  bool ok = SetFileTime(h, nullptr, nullptr, &written) != 0;
  if (!ok) set_errno_from_last_error();
  CloseHandle(h);
  return ok ? 0 : -1;
}

// A rename is on the disk once it returns (MOVEFILE_WRITE_THROUGH), and a
// directory cannot be synced by itself.
int system_sync_dir(const char *) { return 0; }

constexpr PlatDisk kSystemDisk = {
    system_open,      system_read,      system_write,    system_close,
    system_rename,    system_unlink,    system_sync,     system_seek,
    system_file_info, system_path_info, system_access,   system_open_dir,
    system_read_dir,  system_close_dir, system_reserve,  system_make_dir,
    system_remove_dir, system_set_mode, system_set_times, system_sync_dir,
    system_listed_kind};

}  // namespace

PlatDisk plat_disk = kSystemDisk;

// Puts the operating system's own calls back into the table.
void plat_disk_reset() { plat_disk = kSystemDisk; }

// The operating system's own calls.
const PlatDisk &plat_system_disk() { return kSystemDisk; }

const PlatShellKind kPlatShell = kShellCmd;
const size_t kPlatCommandMost = 8191;
const int kPlatNotFoundStatus = 9009;
const bool kPlatLogInUtf16 = true;
const bool kPlatFindsNamesCaseBlind = true;

// This process's number.
long plat_os_process_id() { return static_cast<long>(GetCurrentProcessId()); }

// A process is gone when it cannot be found or has an exit code.
bool plat_os_process_gone(long pid) {
  HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (p == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  bool gone = GetExitCodeProcess(p, &code) && code != STILL_ACTIVE;
  CloseHandle(p);
  return gone;
}

// Sleeps for about ms milliseconds.
void plat_os_sleep_ms(int ms) {
  if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

// Tells whether standard output is a console.
bool plat_os_stdout_is_console() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// The code page that "type" in a console shows a file in.
UINT file_code_page() {
  UINT console = GetConsoleOutputCP();
  return console != 0 ? console : GetOEMCP();
}

// Converts UTF-8 text to the console's OEM code page, each line feed to CR
// LF; one UTF-8 character never gives more than one byte there, so the
// text takes at most twice its UTF-8 length.
long plat_os_file_text(const char *text, size_t n, char *out, size_t size) {
  if (n > 0x3FFFFFFF) return -1;
  int length = static_cast<int>(n);
  int count = n == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
  if (n > 0 && count <= 0) return -1;
  std::unique_ptr<wchar_t[]> chars(new (std::nothrow) wchar_t[count > 0 ? count : 1]);
  if (!chars || (count > 0 && MultiByteToWideChar(CP_UTF8, 0, text, length, chars.get(),
                                                  count) != count))
    return -1;
  const UINT code_page = file_code_page();
  size_t used = 0;
  for (int i = 0; i < count; ++i) {
    char bytes[8] = "\r\n";
    int made = 2;
    if (chars[i] >= 0xD800 && chars[i] <= 0xDFFF) {
      bytes[0] = '?';  // no OEM code page holds a character beyond UTF-16's first plane
      made = 1;
      if (chars[i] <= 0xDBFF) ++i;
    } else if (chars[i] != L'\n') {
      made = WideCharToMultiByte(code_page, 0, &chars[i], 1, bytes, sizeof bytes, "?", nullptr);
      if (made <= 0) {
        bytes[0] = '?';
        made = 1;
      }
    }
    if (static_cast<size_t>(made) > size - used) return -1;
    memcpy(out + used, bytes, static_cast<size_t>(made));
    used += static_cast<size_t>(made);
  }
  return static_cast<long>(used);
}

// Writes the bytes in binary mode, so that no LF gains a CR.
void plat_os_write_stdout_bytes(const void *bytes, size_t n) {
  fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  fwrite(bytes, 1, n, stdout);
  fflush(stdout);
}

// Windows has no fixed temporary directory: TEMP names it.
const char kPlatOsTempDir[] = "";

// Writes UTF-8 text: as wide characters on a console, so that "■" shows
// as the filled square whatever its code page; elsewhere in the form of a
// text file here, which "type" and Notepad read with its line ends.
void plat_os_write_stdout(const char *text, size_t n) {
  if (!plat_os_stdout_is_console()) {
    fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    std::unique_ptr<char[]> form(new (std::nothrow) char[2 * n + 1]);
    long made = form ? plat_os_file_text(text, n, form.get(), 2 * n + 1) : -1;
    if (made >= 0) fwrite(form.get(), 1, static_cast<size_t>(made), stdout);
    return;
  }
  fflush(stdout);
  int length = static_cast<int>(n);
  int count = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
  if (count <= 0) return;
  std::unique_ptr<wchar_t[]> chars(new (std::nothrow) wchar_t[count]);
  if (!chars || MultiByteToWideChar(CP_UTF8, 0, text, length, chars.get(), count) != count) return;
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), chars.get(), static_cast<DWORD>(count), &written,
                nullptr);
}

namespace {

// An inheritable handle on the null device, for the command's input.
HANDLE null_input() {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ, kShareAll, &inherit, OPEN_EXISTING, 0, nullptr);
}

// What a command has printed so far: the bytes passed on, whether some
// were dropped at the cap, and a CR held back until the byte after it
// shows whether it ends a line.
struct Printed {
  size_t passed = 0;
  bool cut = false;
  bool cr_held = false;
};

// Passes n bytes of the command's text on to standard output (or the
// sink) as far as the cap leaves room.
void pass_text(const char *text, size_t n, const PlatRunLimits &limits, Printed *p) {
  size_t room = limits.output_cap - p->passed;
  if (n > room) p->cut = true;
  size_t take = n < room ? n : room;
  if (take > 0 && limits.sink != nullptr) limits.sink(text, take);
  else if (take > 0) plat_os_write_stdout(text, take);
  p->passed += take;
}

// Passes what waits in the pipe on up to the cap and drops the rest;
// false once the pipe is closed and empty.
bool pass_output(HANDLE in, const PlatRunLimits &limits, Printed *p) {
  DWORD waiting = 0;
  if (!PeekNamedPipe(in, nullptr, 0, nullptr, &waiting, nullptr)) return false;
  while (waiting > 0) {
    char block[4096];
    DWORD got = 0;
    DWORD want = waiting < sizeof block ? waiting : static_cast<DWORD>(sizeof block);
    if (!ReadFile(in, block, want, &got, nullptr) || got == 0) return false;
    waiting -= got;
    // The command's lines end in CR LF; what it prints is passed on as
    // text, whose own form puts the CR back where the output needs it. A
    // CR LF may come in two reads, so a CR waits for the next byte.
    char text[sizeof block + 1];
    size_t kept = 0;
    for (DWORD i = 0; i < got; ++i) {
      if (p->cr_held && block[i] != '\n') text[kept++] = '\r';
      p->cr_held = block[i] == '\r';
      if (!p->cr_held) text[kept++] = block[i];
    }
    pass_text(text, kept, limits, p);
  }
  return true;
}

// Starts cmd.exe /c with the line, suspended, in the job, with the null
// device as input and the pipe as output and error.
bool start_in_job(const char *command_line, HANDLE job, HANDLE in, HANDLE out,
                  PROCESS_INFORMATION *child) {
  char line[kPlatCommandSize + 32];
  int made = snprintf(line, sizeof line, "cmd.exe /d /s /c \"%s\"", command_line);
  if (made < 0 || static_cast<size_t>(made) >= sizeof line) return false;
  std::unique_ptr<wchar_t[]> wide_line = wide(line);
  if (!wide_line) return false;
  STARTUPINFOW startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = out;
  // A start can fail for a moment when the system is short of something
  // (under wine a child that dies before it has started reports
  // ERROR_INTERNAL_ERROR): nothing has run yet, so it is tried again a few
  // times. Only a missing cmd.exe is no such moment.
  bool started = false;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(100);
    started = CreateProcessW(nullptr, wide_line.get(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                             nullptr, nullptr, &startup, child) != 0;
    DWORD error = started ? 0 : GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) break;
  }
  if (!started) return false;
  if (!AssignProcessToJobObject(job, child->hProcess)) {
    TerminateProcess(child->hProcess, 1);
    CloseHandle(child->hThread);
    CloseHandle(child->hProcess);
    return false;
  }
  ResumeThread(child->hThread);
  return true;
}

}  // namespace

// Runs the command line through cmd.exe /c in a job object, reading its
// output until it ends or the time limit passes; then the whole job, what
// the command started included, is ended.
PlatRunOutcome plat_os_run(const char *command_line, const PlatRunLimits &limits) {
  PlatRunOutcome outcome = {kRunNotStarted, -1, false};
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return outcome;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE in = null_input();
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION kill_on_close;
  memset(&kill_on_close, 0, sizeof kill_on_close);
  kill_on_close.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  PROCESS_INFORMATION child;
  bool started = in != INVALID_HANDLE_VALUE && job != nullptr &&
                 SetInformationJobObject(job, JobObjectExtendedLimitInformation, &kill_on_close,
                                         sizeof kill_on_close) &&
                 start_in_job(command_line, job, in, write_end, &child);
  CloseHandle(write_end);
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (!started) {
    CloseHandle(read_end);
    if (job != nullptr) CloseHandle(job);
    return outcome;
  }
  ULONGLONG deadline = limits.time_limit_s > 0
                           ? GetTickCount64() + 1000ULL * static_cast<ULONGLONG>(limits.time_limit_s)
                           : 0;
  Printed printed;
  bool open = true;
  bool ended = false;
  while (!ended && (deadline == 0 || GetTickCount64() < deadline)) {
    if (open) open = pass_output(read_end, limits, &printed);
    ended = WaitForSingleObject(child.hProcess, 20) == WAIT_OBJECT_0;
  }
  if (ended) {
    if (open) pass_output(read_end, limits, &printed);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    outcome.end = kRunExited;
    outcome.status = static_cast<int>(code);
  } else {
    TerminateJobObject(job, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
    outcome.end = kRunTimedOut;
  }
  if (printed.cr_held) pass_text("\r", 1, limits, &printed);
  outcome.output_cut = printed.cut;
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(read_end);
  CloseHandle(job);
  return outcome;
}

// Windows ends a process without signals; the job object of a running
// command closes with it, and ends the command.
void plat_os_end_on_signals(void (*)(const char *, size_t)) {}

// A Windows process reaches its files through handles, never through the
// numbers of standard input, output and error.
void plat_os_open_standard_descriptors() {}

// Reads the current directory as UTF-16 and writes it as UTF-8.
bool plat_os_current_dir(char *out, size_t size) {
  wchar_t dir[kPlatPathSize];
  DWORD n = GetCurrentDirectoryW(kPlatPathSize, dir);
  if (n == 0 || n >= kPlatPathSize) return false;
  return WideCharToMultiByte(CP_UTF8, 0, dir, -1, out, static_cast<int>(size), nullptr,
                             nullptr) > 0;
}

bool plat_os_program_file(char *out, size_t size) {
  wchar_t file[kPlatPathSize];
  DWORD n = GetModuleFileNameW(nullptr, file, kPlatPathSize);
  if (n == 0 || n >= kPlatPathSize) return false;
  return WideCharToMultiByte(CP_UTF8, 0, file, -1, out, static_cast<int>(size), nullptr,
                             nullptr) > 0;
}

// _wputenv_s sets both the C library's copy, which getenv reads, and the
// block that CreateProcessW hands on.
bool plat_os_set_env(const char *name, const char *value) {
  std::unique_ptr<wchar_t[]> wide_name = wide(name);
  std::unique_ptr<wchar_t[]> wide_value = wide(value);
  return wide_name && wide_value && _wputenv_s(wide_name.get(), wide_value.get()) == 0;
}

// A path from a root starts with a separator, or with a drive and one.
bool plat_os_is_absolute(const char *path) {
  if (path[0] == '\\' || path[0] == '/') return true;
  bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
               path[1] == ':';
  return drive && (path[2] == '\\' || path[2] == '/');
}

namespace {

// The byte that the lock covers: far past the process id at the start of
// the file, so that others can still read who holds it.
constexpr DWORD kLockedByte = 0x40000000;

// The place of the locked byte, as LockFileEx and UnlockFileEx take it.
OVERLAPPED locked_byte() {
  OVERLAPPED at;
  memset(&at, 0, sizeof at);
  at.Offset = kLockedByte;
  return at;
}

}  // namespace

// An exclusive lock of one byte, which Windows lets go of when the handle
// closes or the process ends.
int plat_os_try_lock(int fd) {
  HANDLE h = handle_of(fd);
  if (h == nullptr) return -1;
  OVERLAPPED at = locked_byte();
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return 0;
  if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) return 1;
  set_errno_from_last_error();
  return -1;
}

// Lets go of the locked byte.
void plat_os_unlock(int fd) {
  HANDLE h = handle_of(fd);
  if (h == nullptr) return;
  OVERLAPPED at = locked_byte();
  UnlockFileEx(h, 0, 1, 0, &at);
}
