#include "scratch_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "disk.h"
#include "file.h"
#include "os.h"
#include "path.h"
#include "path_size.h"
#include "text.h"

namespace {

// How the names of scratch directories begin; the purpose, a dot and the
// process number follow. The name is not hidden (no leading dot): arj
// 3.10 loops for ever when told to unpack into a relative path that has
// such a component.
constexpr char kScratchPrefix[] = "razozaz-";

// Writes dir, a separator if it lacks one, and name into out.
bool join(const char *dir, const char *name, char *out, size_t size) {
  size_t n = strlen(dir);
  bool separated = n == 0 || plat_is_separator(dir[n - 1]);
  const char separator[] = {kPlatSeparator, '\0'};
  return format_text(out, size, "%s%s%s", dir, separated ? "" : separator, name);
}

// Reads the process number from a scratch name of purpose; 0 for any
// other name.
long scratch_owner(const char *name, const char *purpose) {
  size_t prefix = strlen(kScratchPrefix);
  size_t kind = strlen(purpose);
  if (strncmp(name, kScratchPrefix, prefix) != 0 || strncmp(name + prefix, purpose, kind) != 0 ||
      name[prefix + kind] != '.')
    return 0;
  const char *digits = name + prefix + kind + 1;
  char *end = nullptr;
  long pid = strtol(digits, &end, 10);
  return end != digits && *end == '\0' && pid > 0 ? pid : 0;
}

}  // namespace

namespace {

// Tells whether name is a scratch directory of one of the count purposes
// that a run left: one whose process is gone, or one of this process's
// number, which a former run of the same number left, as this run clears
// before it makes its own: process numbers come round again, on Windows
// soon.
bool stale_scratch_name(const char *name, const char *const *purposes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    long pid = scratch_owner(name, purposes[i]);
    if (pid != 0) return pid == plat_os_process_id() || plat_os_process_gone(pid);
  }
  return false;
}

// Clears, in one listing of dir, the scratch directories of the count
// purposes that runs left, and with temps the hidden files of processes
// that no longer run.
void remove_stale(const char *dir, const char *const *purposes, size_t count, bool temps) {
  PlatDirList *d = plat_disk.open_dir(dir[0] == '\0' ? "." : dir);
  if (d == nullptr) return;
  // Removing while listing would disturb the listing: collect first. Runs
  // killed one after another leave few; the rest wait for the next run.
  constexpr int kAtOnce = 16;
  char stale[kAtOnce][256];
  bool is_temp[kAtOnce];
  int found = 0;
  for (const char *e = plat_disk.read_dir(d); e != nullptr && found < kAtOnce;
       e = plat_disk.read_dir(d)) {
    bool temp = temps && plat_stale_temp_name(e);
    if ((temp || stale_scratch_name(e, purposes, count)) &&
        copy_text(stale[found], sizeof stale[found], e))
      is_temp[found++] = temp;
  }
  plat_disk.close_dir(d);
  for (int i = 0; i < found; ++i) {
    char path[kPlatPathSize];
    if (!join(dir, stale[i], path, sizeof path)) continue;
    if (is_temp[i])
      plat_disk.unlink(path);
    else
      plat_remove_tree(path);
  }
}

}  // namespace

// Removes the scratch directories of purpose in dir whose process is gone,
// or that bear this process's number.
void plat_remove_stale_scratch(const char *dir, const char *purpose) {
  remove_stale(dir, &purpose, 1, false);
}

// One listing of the directory as the system names it serves every kind.
void plat_remove_stale_work(const char *dir, const char *const *purposes, size_t count) {
  char native[kPlatPathSize];
  char resolved[kPlatPathSize];
  if (!copy_text(native, sizeof native, dir)) return;
  plat_native_path(native);
  if (!plat_resolve(native, resolved, sizeof resolved)) return;
  remove_stale(resolved, purposes, count, true);
}

namespace {

// Removes everything inside the directory path, one entry at a time, as
// removing while listing would disturb the listing; true when all is gone.
bool empty_dir(const char *path) {
  for (;;) {
    PlatDirList *d = plat_disk.open_dir(path);
    if (d == nullptr) return false;
    char name[256] = "";
    bool fits = true;
    for (const char *e = plat_disk.read_dir(d); e != nullptr; e = plat_disk.read_dir(d)) {
      if (strcmp(e, ".") == 0 || strcmp(e, "..") == 0) continue;
      fits = copy_text(name, sizeof name, e);
      break;
    }
    plat_disk.close_dir(d);
    if (!fits) return false;
    if (name[0] == '\0') return true;
    char entry[kPlatPathSize];
    if (!join(path, name, entry, sizeof entry) || !plat_remove_tree(entry)) return false;
  }
}

}  // namespace

// Removes a file, a link or a whole directory, never following a link.
bool plat_remove_tree(const char *dir) {
  PlatFileInfo info;
  if (plat_disk.path_info(dir, false, &info) != 0) return errno == ENOENT;
  if (!info.is_directory || info.is_link) return plat_disk.unlink(dir) == 0;
  return empty_dir(dir) && plat_disk.remove_dir(dir) == 0;
}

// Makes a fresh scratch directory, clearing stale ones first.
bool plat_make_scratch_dir(const char *parent, const char *purpose, char *out, size_t size) {
  // The parent as the system names it: a setting may write it with
  // backslashes, and the path goes to the disk and into commands as is.
  char native[kPlatPathSize];
  if (!plat_resolve(parent, native, sizeof native)) return false;
  plat_remove_stale_scratch(native, purpose);
  char name[64];
  if (!format_text(name, sizeof name, "%s%s.%ld", kScratchPrefix, purpose,
                   plat_os_process_id()) ||
      !join(native, name, out, size))
    return false;
  plat_remove_tree(out);
  if (plat_disk.make_dir(out) != 0) return false;
  size_t n = strlen(out);
  if (n + 1 >= size) return false;
  out[n] = kPlatSeparator;
  out[n + 1] = '\0';
  return true;
}

bool plat_system_temp_dir(char *out, size_t size) {
#if defined(_WIN32)
  const char *names[] = {"TEMP", "TMP"};
  const char *fallback = "";
#else
  const char *names[] = {"TMPDIR"};
  const char *fallback = "/tmp";
#endif
  for (const char *name : names) {
    const char *value = getenv(name);
    if (value != nullptr && value[0] != '\0') return copy_text(out, size, value);
  }
  return copy_text(out, size, fallback);
}
