// Fixed-buffer text helpers shared by every module: every copy is checked,
// nothing is ever truncated in silence.
#pragma once

#include <cstddef>

// Copies src into dst of size bytes; false (and dst left empty) when src
// with its terminating zero does not fit.
bool copy_text(char *dst, size_t size, const char *src);

// Formats into dst of size bytes like snprintf; false (and dst left empty)
// when the result with its terminating zero does not fit.
bool format_text(char *dst, size_t size, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Tells whether two texts are equal without regard to the case of A to Z.
bool equal_nocase(const char *a, const char *b);

// Returns the ASCII lower-case form of c; other bytes are returned unchanged.
inline char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
