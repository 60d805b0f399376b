#include "path.h"

#include <sys/stat.h>

#include <cstring>

#include "path_size.h"
#include "text.h"

// Tells whether c separates directories; both '/' and '\' do.
bool plat_is_separator(char c) { return c == '/' || c == '\\'; }

// Turns every '\' of path into the native separator, in place.
void plat_native_path(char *path) {
  for (char *p = strchr(path, '\\'); p != nullptr; p = strchr(p + 1, '\\')) {
    *p = kPlatSeparator;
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

// Tells whether two paths, each found case-blind, name one file.
bool plat_same_file(const char *a, const char *b) {
  char path_a[kPlatPathSize];
  char path_b[kPlatPathSize];
  if (!plat_resolve(a, path_a, sizeof path_a) || !plat_resolve(b, path_b, sizeof path_b)) {
    return false;
  }
  struct stat st_a;
  struct stat st_b;
  if (stat(path_a, &st_a) != 0 || stat(path_b, &st_b) != 0) return false;
  return st_a.st_dev == st_b.st_dev && st_a.st_ino == st_b.st_ino;
}
