#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "path.h"
#include "path_size.h"
#include "text.h"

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

// Finds in directory dir (empty: the current one) an entry whose name equals
// the n bytes of name without regard to case, and appends it to b; false
// when there is none.
bool append_match(PathBuilder *b, const char *dir, const char *name, size_t n) {
  DIR *d = opendir(dir[0] ? dir : ".");
  if (d == nullptr) return false;
  char wanted[256];
  bool found = false;
  if (n < sizeof wanted) {
    memcpy(wanted, name, n);
    wanted[n] = '\0';
    for (struct dirent *e = readdir(d); e != nullptr && !found; e = readdir(d)) {
      if (equal_nocase(e->d_name, wanted)) {
        append(b, e->d_name, strlen(e->d_name));
        found = true;
      }
    }
  }
  closedir(d);
  return found;
}

}  // namespace

// Writes the native path of an existing file or directory that matches path
// case-blind, component by component; an exact name is always preferred,
// and from the first component that matches nothing on, the path is kept
// as given.
bool plat_resolve(const char *path, char *out, size_t size) {
  char native[kPlatPathSize];
  if (!copy_text(native, sizeof native, path)) {
    if (size > 0) out[0] = '\0';
    return false;
  }
  plat_native_path(native);
  struct stat st;
  if (lstat(native, &st) == 0) return copy_text(out, size, native);

  PathBuilder b;
  b.text[0] = '\0';
  b.len = 0;
  b.full = false;
  const char *p = native;
  while (*p) {
    size_t seps = strspn(p, "/");
    append(&b, p, seps);
    p += seps;
    size_t n = strcspn(p, "/");
    if (n == 0) break;
    bool special = (n == 1 && p[0] == '.') || (n == 2 && p[0] == '.' && p[1] == '.');
    char dir[kPlatPathSize];
    if (!copy_text(dir, sizeof dir, b.text)) b.full = true;
    size_t before = b.len;
    append(&b, p, n);
    if (!special && !b.full && lstat(b.text, &st) != 0) {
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
