#include "temp_copy.h"

#include "fs.h"
#include "krvini.h"
#include "replace.h"
#include "text.h"

// The highest number a temporary name takes.
constexpr int kLastTempNumber = 9998;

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

// Replaces the INI file by the finished copy, across file systems too. A
// read-only INI file is not replaced, as it could not be deleted on DOS.
int16_t replace_with_copy(PlatReplace *copy, const char *ini) {
  if (plat_access(ini, kAccessWrite) != kAccessOk) {
    plat_replace_abandon(copy);
    return kKrvCannotReplace;
  }
  return plat_replace_commit(copy, ini) ? kKrvOk : kKrvCannotReplace;
}
