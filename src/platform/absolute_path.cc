#include "os.h"
#include "path.h"
#include "path_size.h"
#include "text.h"

// Puts the current directory before a relative path.
bool plat_absolute_path(const char *path, char *out, size_t size) {
  if (plat_os_is_absolute(path)) return copy_text(out, size, path);
  char cwd[kPlatPathSize];
  if (!plat_os_current_dir(cwd, sizeof cwd)) return false;
  return format_text(out, size, "%s%c%s", cwd, kPlatSeparator, path);
}
