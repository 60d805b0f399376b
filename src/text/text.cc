#include "text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Copies src into dst of size bytes, refusing a text that does not fit.
bool copy_text(char *dst, size_t size, const char *src) {
  if (size == 0) return false;
  size_t len = strlen(src);
  if (len >= size) {
    dst[0] = '\0';
    return false;
  }
  memmove(dst, src, len + 1);
  return true;
}

// Formats into dst of size bytes, refusing a result that does not fit.
bool format_text(char *dst, size_t size, const char *fmt, ...) {
  if (size == 0) return false;
  va_list args;
  va_start(args, fmt);
  int n = vsnprintf(dst, size, fmt, args);
  va_end(args);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    dst[0] = '\0';
    return false;
  }
  return true;
}

// Compares two texts without regard to the case of the ASCII letters.
bool equal_nocase(const char *a, const char *b) {
  for (; *a && *b; ++a, ++b)
    if (lower_ascii(*a) != lower_ascii(*b)) return false;
  return *a == *b;
}
