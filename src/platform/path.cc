#include "path.h"

#include <cerrno>
#include <cstring>

#include "disk.h"
#include "os.h"
#include "path_size.h"
#include "text.h"

// Tells whether c separates directories; both '/' and '\' do.
bool plat_is_separator(char c) { return c == '/' || c == '\\'; }

// Turns every separator of path into the native one, in place.
void plat_native_path(char *path) {
  for (char *p = path; *p; ++p) {
    if (plat_is_separator(*p)) *p = kPlatSeparator;
  }
}

// Finds where the last component of path starts.
static const char *last_component(const char *path) {
  const char *start = path;
  for (const char *p = path; *p; ++p) {
    if (plat_is_separator(*p)) start = p + 1;
  }
  return start;
}

// Writes the last component of path into out.
bool plat_file_part(const char *path, char *out, size_t size) {
  return copy_text(out, size, last_component(path));
}

// Writes the directory part of path, with its final separator, into out.
bool plat_dir_part(const char *path, char *out, size_t size) {
  size_t len = static_cast<size_t>(last_component(path) - path);
  if (size == 0) return false;
  if (len >= size) {
    out[0] = '\0';
    return false;
  }
  memcpy(out, path, len);
  out[len] = '\0';
  return true;
}

namespace {

// Describes the file path names, a link followed: as named first, and
// found case-blind only when nothing bears that name, as a name found is
// then the one the resolution gives.
bool describe_found(const char *path, PlatFileInfo *info) {
  char native[kPlatPathSize];
  if (!copy_text(native, sizeof native, path)) return false;
  plat_native_path(native);
  if (plat_disk.path_info(native, true, info) == 0) return true;
  if (errno != ENOENT && errno != ENOTDIR) return false;
  char resolved[kPlatPathSize];
  return plat_resolve(native, resolved, sizeof resolved) && strcmp(resolved, native) != 0 &&
         plat_disk.path_info(resolved, true, info) == 0;
}

}  // namespace

// Tells whether two paths, each found case-blind, name one file.
bool plat_same_file(const char *a, const char *b) {
  PlatFileInfo info_a;
  PlatFileInfo info_b;
  if (!describe_found(a, &info_a) || !describe_found(b, &info_b)) return false;
  return info_a.device == info_b.device && info_a.file_id == info_b.file_id;
}

// Compares the names as text first, then the files they name.
bool plat_same_path(const char *a, const char *b) {
  return equal_nocase(a, b) || plat_same_file(a, b);
}

// Compares the directories, the current one for an empty setting.
bool plat_same_directory(const char *a, const char *b) {
  return plat_same_path(a[0] != '\0' ? a : ".", b[0] != '\0' ? b : ".");
}

namespace {

// A path being built in a fixed buffer; full turns true when a piece did
// not fit, and nothing is appended after that.
struct PathBuilder {
  char text[kPlatPathSize];
  size_t len;
  bool full;
};

// Appends n bytes of piece to b.
void append(PathBuilder *b, const char *piece, size_t n) {
  if (b->full || n >= sizeof b->text - b->len) {
    b->full = true;
    return;
  }
  memcpy(b->text + b->len, piece, n);
  b->len += n;
  b->text[b->len] = '\0';
}

// Tells whether an entry of that name exists, a link counting as itself.
bool entry_exists(const char *path) {
  PlatFileInfo info;
  return plat_disk.path_info(path, false, &info) == 0;
}

// Finds in directory dir (empty: the current one) an entry whose name equals
// the n bytes of name without regard to case, and appends it to b; false
// when there is none.
bool append_match(PathBuilder *b, const char *dir, const char *name, size_t n) {
  PlatDirList *d = plat_disk.open_dir(dir[0] ? dir : ".");
  if (d == nullptr) return false;
  char wanted[256];
  bool found = false;
  if (n < sizeof wanted) {
    memcpy(wanted, name, n);
    wanted[n] = '\0';
    for (const char *e = plat_disk.read_dir(d); e != nullptr && !found; e = plat_disk.read_dir(d)) {
      if (equal_nocase(e, wanted)) {
        append(b, e, strlen(e));
        found = true;
      }
    }
  }
  plat_disk.close_dir(d);
  return found;
}

// Resolves path, whose last component is missing as named, when the
// directory above it exists as named (most missing names lie in one): only
// that component is looked for there. False, with nothing written, when
// the directory is missing too or the component is "." or "..";
// otherwise *fits tells whether the result fit out.
bool resolve_in_named_dir(const char *path, char *out, size_t size, bool *fits) {
  const char *name = path + strlen(path);
  while (name > path && !plat_is_separator(name[-1])) --name;
  size_t n = strlen(name);
  if (n == 0 || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  PathBuilder b;
  b.text[0] = '\0';
  b.len = 0;
  b.full = false;
  append(&b, path, static_cast<size_t>(name - path));
  if (b.full || (b.len > 0 && !entry_exists(b.text))) return false;
  char dir[kPlatPathSize];
  if (!copy_text(dir, sizeof dir, b.text)) return false;
  if (!append_match(&b, dir, name, n)) append(&b, name, n);
  *fits = !b.full && copy_text(out, size, b.text);
  if (!*fits && size > 0) out[0] = '\0';
  return true;
}

}  // namespace

// Writes the native path of an existing file or directory that matches path
// case-blind, component by component; an exact name is always preferred,
// and from the first component that matches nothing on, the path is kept
// as given. Where the file system finds names case-blind itself, the
// native path is the one given.
bool plat_resolve(const char *path, char *out, size_t size) {
  char native[kPlatPathSize];
  if (!copy_text(native, sizeof native, path)) {
    if (size > 0) out[0] = '\0';
    return false;
  }
  plat_native_path(native);
  if (kPlatFindsNamesCaseBlind || entry_exists(native)) return copy_text(out, size, native);
  bool fits = false;
  if (resolve_in_named_dir(native, out, size, &fits)) return fits;

  const char separator[] = {kPlatSeparator, '\0'};
  PathBuilder b;
  b.text[0] = '\0';
  b.len = 0;
  b.full = false;
  const char *p = native;
  while (*p) {
    size_t seps = strspn(p, separator);
    append(&b, p, seps);
    p += seps;
    size_t n = strcspn(p, separator);
    if (n == 0) break;
    bool special = (n == 1 && p[0] == '.') || (n == 2 && p[0] == '.' && p[1] == '.');
    char dir[kPlatPathSize];
    if (!copy_text(dir, sizeof dir, b.text)) b.full = true;
    size_t before = b.len;
    append(&b, p, n);
    if (!special && !b.full && !entry_exists(b.text)) {
      b.len = before;
      b.text[before] = '\0';
      if (!append_match(&b, dir, p, n)) {
        append(&b, p, strlen(p));
        break;
      }
    }
    p += n;
  }
  if (b.full) {
    if (size > 0) out[0] = '\0';
    return false;
  }
  return copy_text(out, size, b.text);
}
