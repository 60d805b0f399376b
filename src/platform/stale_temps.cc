// Clearing away the hidden files that killed runs left behind.
#include <cstdlib>
#include <cstring>

#include "disk.h"
#include "file.h"
#include "file_stream.h"
#include "os.h"
#include "path.h"
#include "path_size.h"
#include "text.h"

namespace {

// Reads the process number from a name made by plat_open_temp_beside
// (prefix, digits, '-', digits); 0 for any other name.
long temp_owner(const char *name) {
  size_t prefix = strlen(kPlatTempPrefix);
  if (strncmp(name, kPlatTempPrefix, prefix) != 0) return 0;
  const char *p = name + prefix;
  char *end = nullptr;
  long pid = strtol(p, &end, 10);
  if (end == p || *end != '-' || pid <= 0) return 0;
  const char *counter = end + 1;
  if (*counter == '\0') return 0;
  for (const char *c = counter; *c != '\0'; ++c)
    if (*c < '0' || *c > '9') return 0;
  return pid;
}

// Tells whether no process of that number runs any more.
bool owner_is_gone(long pid) {
  return pid != plat_os_process_id() && plat_os_process_gone(pid);
}

}  // namespace

// Deletes the hidden files of processes that no longer run from dir.
void plat_remove_stale_temps(const char *dir) {
  char native[kPlatPathSize];
  char resolved[kPlatPathSize];
  if (!copy_text(native, sizeof native, dir[0] == '\0' ? "." : dir)) return;
  plat_native_path(native);
  if (!plat_resolve(native, resolved, sizeof resolved)) return;
  PlatDirList *d = plat_disk.open_dir(resolved);
  if (d == nullptr) return;
  size_t length = strlen(resolved);
  bool has_separator = length > 0 && plat_is_separator(resolved[length - 1]);
  const char separator[] = {kPlatSeparator, '\0'};
  for (const char *e = plat_disk.read_dir(d); e != nullptr; e = plat_disk.read_dir(d)) {
    long pid = temp_owner(e);
    if (pid == 0 || !owner_is_gone(pid)) continue;
    char path[kPlatPathSize];
    if (format_text(path, sizeof path, "%s%s%s", resolved, has_separator ? "" : separator, e))
      plat_disk.unlink(path);
  }
  plat_disk.close_dir(d);
}
