#include "dirsearch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "path.h"
#include "path_size.h"
#include "text.h"

// Starts a search: opens the pattern's directory, found case-blind, and
// delivers the first match.
int plat_find_first(const char *pattern, PlatFind *f) {
  f->dir = nullptr;
  f->name[0] = '\0';
  char dir[kPlatPathSize];
  char resolved[kPlatPathSize];
  if (!plat_file_part(pattern, f->pattern, sizeof f->pattern) ||
      !plat_dir_part(pattern, dir, sizeof dir) ||
      !plat_resolve(dir, resolved, sizeof resolved)) {
    return -1;
  }
  f->dir = opendir(resolved[0] ? resolved : ".");
  if (f->dir == nullptr) return -1;
  return plat_find_next(f);
}

// Delivers the next regular file (a link counts as what it points to)
// whose name matches; names starting with '.' are hidden and skipped.
int plat_find_next(PlatFind *f) {
  if (f->dir == nullptr) return -1;
  for (struct dirent *e = readdir(f->dir); e != nullptr; e = readdir(f->dir)) {
    if (e->d_name[0] == '.' || !plat_wildcard_match(f->pattern, e->d_name)) continue;
    struct stat st;
    if (fstatat(dirfd(f->dir), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    if (copy_text(f->name, sizeof f->name, e->d_name)) return 0;
  }
  plat_find_close(f);
  return -1;
}

// Ends a search early; harmless on a search that has ended.
void plat_find_close(PlatFind *f) {
  if (f->dir != nullptr) closedir(f->dir);
  f->dir = nullptr;
}
