#include <cerrno>

#include "disk.h"
#include "file.h"
#include "file_stream.h"
#include "os.h"
#include "path.h"
#include "path_size.h"
#include "text.h"

namespace {

// What a C mode string asks for.
struct OpenMode {
  unsigned flags;
  bool text;
  bool readable;
  bool writable;
  bool appending;
};

// Reads a mode string: "r", "w" or "a" first, then any of '+', 't', 'b',
// 'n' (no link, pipe or device: see kDiskPlainFile); text unless it holds 'b'. False for a mode that starts otherwise.
bool parse_mode(const char *mode, OpenMode *m) {
  char kind = lower_ascii(mode[0]);
  if (kind != 'r' && kind != 'w' && kind != 'a') return false;
  bool plus = false;
  bool plain = false;
  m->text = true;
  for (const char *p = mode + 1; *p; ++p) {
    char c = lower_ascii(*p);
    if (c == '+') plus = true;
    if (c == 'b') m->text = false;
    if (c == 'n') plain = true;
  }
  m->readable = kind == 'r' || plus;
  m->writable = kind != 'r' || plus;
  m->appending = kind == 'a';
  m->flags = (m->readable ? kDiskRead : 0u) | (m->writable ? kDiskWrite : 0u);
  if (kind == 'w') m->flags |= kDiskCreate | kDiskTruncate;
  if (kind == 'a') m->flags |= kDiskCreate | kDiskAppend;
  if (plain) m->flags |= kDiskPlainFile;
  return true;
}

// Makes the stream for a descriptor just opened; a directory is refused.
PlatFile *stream_for(int fd, const OpenMode &m) {
  PlatFileInfo info;
  if (plat_disk.file_info(fd, &info) != 0 || info.is_directory) {
    plat_disk.close(fd);
    errno = EISDIR;
    return nullptr;
  }
  return file_make(fd, info, m.text, m.readable, m.writable, m.appending);
}

// Opens the path as given, native separators put in; -1 with errno ENOENT
// when it is not there under exactly that name.
int open_exact(const char *path, unsigned flags) {
  char native[kPlatPathSize];
  if (!copy_text(native, sizeof native, path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  plat_native_path(native);
  return plat_disk.open(native, flags);
}

}  // namespace

// Opens path, found case-blind, so that creating a file whose name matches
// an existing one without regard to case writes to that file. An open that
// creates nothing tries the name as given first: most names are exact, and
// looking for another spelling costs a listing of the directory.
PlatFile *plat_open(const char *path, const char *mode) {
  OpenMode m;
  if (!parse_mode(mode, &m)) {
    errno = EINVAL;
    return nullptr;
  }
  if ((m.flags & kDiskCreate) == 0) {
    int fd = open_exact(path, m.flags);
    if (fd >= 0) return stream_for(fd, m);
    if (errno != ENOENT && errno != ENOTDIR) return nullptr;
  }
  char resolved[kPlatPathSize];
  if (!plat_resolve(path, resolved, sizeof resolved)) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  int fd = plat_disk.open(resolved, m.flags);
  if (fd < 0) return nullptr;
  return stream_for(fd, m);
}

// Creates a new file under a hidden name of its own in the directory of
// path, so that renaming it onto path later stays on one file system.
PlatFile *plat_open_temp_beside(const char *path, const char *mode, char *temp_out,
                                size_t size) {
  static unsigned counter = 0;
  OpenMode m;
  char given[kPlatPathSize];
  char dir[kPlatPathSize];
  if (size > 0) temp_out[0] = '\0';
  // Only the directory is found case-blind: path itself may be missing,
  // and looking for it would list the directory for nothing.
  if (!parse_mode(mode, &m) || !plat_dir_part(path, given, sizeof given) ||
      !plat_resolve(given, dir, sizeof dir)) {
    return nullptr;
  }
  m.flags = (m.readable ? kDiskRead : 0u) | kDiskWrite | kDiskCreate | kDiskExclusive;
  m.writable = true;
  m.appending = false;
  long pid = plat_os_process_id();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (!format_text(temp_out, size, "%s%s%ld-%u", dir, kPlatTempPrefix, pid, counter++))
      return nullptr;
    int fd = plat_disk.open(temp_out, m.flags);
    if (fd >= 0) return stream_for(fd, m);
    if (errno != EEXIST) break;
  }
  temp_out[0] = '\0';
  return nullptr;
}

const PlatFileInfo &plat_opened_info(const PlatFile *f) { return f->opened; }

// Writes out what is buffered and closes f; -1 when any write since the
// open, or the close itself, failed.
int plat_close(PlatFile *f) {
  if (f == nullptr) return -1;
  file_release_reserve(f);
  bool ok = file_flush(f) && !f->write_failed;
  int reason = f->write_error;
  if (plat_disk.close(f->fd) != 0) ok = false;
  delete[] f->buffer;
  delete f;
  // The reason of the first failed write is the one that tells the user.
  if (!ok && reason != 0) errno = reason;
  return ok ? 0 : -1;
}
