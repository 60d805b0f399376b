#include <unistd.h>

#include "path.h"
#include "path_size.h"
#include "text.h"

// Puts the current directory before a relative path.
bool plat_absolute_path(const char *path, char *out, size_t size) {
  if (plat_is_separator(path[0])) return copy_text(out, size, path);
  char cwd[kPlatPathSize];
  if (getcwd(cwd, sizeof cwd) == nullptr) return false;
  return format_text(out, size, "%s%c%s", cwd, kPlatSeparator, path);
}
