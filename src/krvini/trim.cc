#include <cstring>

#include "krvini_store.h"

// Tells whether c ends a line.
static bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Trims spaces at both ends, then up to two line-end characters. Only the
// space counts as blank: a tab stays. The line ends go only after the
// spaces, so spaces that stood before a line end stay in the text.
void KRVConfigAllTrim(char *text) {
  size_t len = strlen(text);
  size_t start = 0;
  while (start < len && text[start] == ' ') ++start;
  memmove(text, text + start, len - start + 1);
  len -= start;
  while (len > 0 && text[len - 1] == ' ') text[--len] = '\0';
  for (int i = 0; i < 2; ++i)
    if (len > 0 && is_line_end(text[len - 1])) text[--len] = '\0';
}
