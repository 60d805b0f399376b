#include "error_text.h"

#include <cstring>

// The C library's own words: the Windows file maps its errors to the same
// numbers, so that a full disk reads alike everywhere.
const char *plat_error_text(int error_number) {
  if (error_number == 0) return "reason unknown";
  return strerror(error_number);
}
