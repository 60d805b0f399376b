#include "dirsearch.h"

#include "disk.h"
#include "path.h"
#include "text.h"
#include "wildcard.h"

namespace {

// Starts a search: opens the pattern's directory, found case-blind, and
// delivers the first match.
int start_search(const char *pattern, PlatFind *f, bool every_kind) {
  f->every_kind = every_kind;
  f->dir = nullptr;
  f->name[0] = '\0';
  char dir[kPlatPathSize];
  if (!plat_file_part(pattern, f->pattern, sizeof f->pattern) ||
      !plat_dir_part(pattern, dir, sizeof dir) ||
      !plat_resolve(dir, f->dir_path, sizeof f->dir_path)) {
    return -1;
  }
  f->dir = plat_disk.open_dir(f->dir_path[0] ? f->dir_path : ".");
  if (f->dir == nullptr) return -1;
  return plat_find_next(f);
}

}  // namespace

// Starts a search for regular files.
int plat_find_first(const char *pattern, PlatFind *f) { return start_search(pattern, f, false); }

// Starts a search that every kind of entry matches.
int plat_find_first_entry(const char *pattern, PlatFind *f) {
  return start_search(pattern, f, true);
}

// Tells whether the entry name of the directory searched is a normal file
// (a link counts as what it points to); the entry is described only where
// the listing did not tell.
static bool is_normal_file(const PlatFind *f, const char *name) {
  PlatListedKind listed = plat_disk.listed_kind(f->dir);
  if (listed != kListedUnknown) return listed == kListedRegular;
  char path[kPlatPathSize];
  if (!format_text(path, sizeof path, "%s%s", f->dir_path, name)) return false;
  PlatFileInfo info;
  return plat_disk.path_info(path, true, &info) == 0 && info.is_regular && !info.is_hidden;
}

// Delivers the next normal file whose name matches; names starting with
// '.' are hidden and skipped.
int plat_find_next(PlatFind *f) {
  if (f->dir == nullptr) return -1;
  for (const char *e = plat_disk.read_dir(f->dir); e != nullptr; e = plat_disk.read_dir(f->dir)) {
    if (e[0] == '.' || !plat_wildcard_match(f->pattern, e)) continue;
    if (!f->every_kind && !is_normal_file(f, e)) continue;
    if (copy_text(f->name, sizeof f->name, e)) return 0;
  }
  plat_find_close(f);
  return -1;
}

// Ends a search early; harmless on a search that has ended.
void plat_find_close(PlatFind *f) {
  if (f->dir != nullptr) plat_disk.close_dir(f->dir);
  f->dir = nullptr;
}
