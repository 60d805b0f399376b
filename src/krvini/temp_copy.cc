#include "temp_copy.h"

#include <cerrno>

#include "file.h"
#include "fs.h"
#include "krvini.h"
#include "text.h"

// The highest number a temporary name takes.
constexpr int kLastTempNumber = 9998;

// Room for the hidden name beside an INI file given by any path.
constexpr size_t kBesideNameSize = 4096;

// Finds the first free name "TEMP<n>" in the current directory. A name is
// taken when a regular file bears it, found case-blind as the directory
// search finds it; a directory of that name is not seen.
bool find_temp_name(char *name, size_t size) {
  for (int n = 0; n <= kLastTempNumber; ++n) {
    if (!format_text(name, size, "TEMP%i", n)) return false;
    if (!plat_file_exists(name)) return true;
  }
  return false;
}

// Copies every byte of from into the open file to; false on any error.
static bool copy_bytes(const char *from, PlatFile *to) {
  PlatFile *source = plat_open(from, "rb");
  if (!source) return false;
  char block[4096];
  bool ok = true;
  size_t n;
  while (ok && (n = plat_read(source, block, sizeof block)) > 0)
    ok = plat_write(to, block, n) == n;
  ok = ok && !plat_error(source);
  plat_close(source);
  return ok;
}

// Brings temp onto the INI file's own file system: a full copy beside ini
// under a hidden name, renamed over ini once it is complete. False, with
// the hidden copy gone, when any step fails.
static bool replace_across_file_systems(const char *temp, const char *ini) {
  char beside[kBesideNameSize];
  PlatFile *out = plat_open_temp_beside(ini, "wb", beside, sizeof beside);
  if (!out) return false;
  bool ok = copy_bytes(temp, out) && plat_sync(out) == 0;
  ok = plat_close(out) == 0 && ok;
  ok = ok && plat_rename(beside, ini) == 0;
  if (!ok) plat_remove(beside);
  return ok;
}

// Replaces the INI file by the complete copy. A read-only INI file is not
// replaced, as it could not be deleted on DOS.
int16_t replace_with_copy(const char *temp, const char *ini) {
  if (plat_access(ini, kAccessWrite) != kAccessOk) {
    plat_remove(temp);
    return kKrvCannotReplace;
  }
  if (plat_rename(temp, ini) == 0) return kKrvOk;
  bool moved = errno == EXDEV && replace_across_file_systems(temp, ini);
  plat_remove(temp);
  return moved ? kKrvOk : kKrvCannotReplace;
}
