#include "os.h"
#include "path.h"
#include "path_size.h"
#include "text.h"

// Puts the current directory before a relative path; the result is in
// native form.
bool plat_absolute_path(const char *path, char *out, size_t size) {
  bool made = false;
  if (plat_os_is_absolute(path)) {
    made = copy_text(out, size, path);
  } else {
    char cwd[kPlatPathSize];
    made = plat_os_current_dir(cwd, sizeof cwd) &&
           format_text(out, size, "%s%c%s", cwd, kPlatSeparator, path);
  }
  if (made) plat_native_path(out);
  return made;
}
