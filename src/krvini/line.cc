#include <cstring>

#include "krvini_store.h"

// Copies len characters of src into dst of kKrvLineSize bytes. A piece
// read through the line buffer always fits; a longer span is refused
// rather than cut.
static void copy_span(char *dst, const char *src, size_t len) {
  if (len >= static_cast<size_t>(kKrvLineSize)) len = 0;
  memcpy(dst, src, len);
  dst[len] = '\0';
}

// Steps over a byte order mark at the start of the file's first line.
const char *KRVConfigSkipByteOrderMark(const char *first_line) {
  size_t mark = strlen(kKrvByteOrderMark);
  return strncmp(first_line, kKrvByteOrderMark, mark) == 0 ? first_line + mark : first_line;
}

// Tells how the loader reads line, by its first character.
KrvLineKind KRVConfigLineKind(const char *line) {
  if (line[0] == '[') return kKrvHeaderLine;
  if (line[0] == ';') return kKrvOtherLine;
  return strchr(line, '=') ? kKrvKeyLine : kKrvOtherLine;
}

// Writes the section name of a header line into name.
void KRVConfigHeaderName(const char *line, char *name) {
  const char *start = line + 1;
  const char *close = strchr(start, ']');
  size_t len = close ? static_cast<size_t>(close - start) : strlen(start);
  if (!close)
    while (len > 0 && (start[len - 1] == '\n' || start[len - 1] == '\r')) --len;
  copy_span(name, start, len);
}

// Splits a key line into its trimmed key and its trimmed value.
void KRVConfigSplitKeyLine(const char *line, char *key, char *value) {
  const char *equals = strchr(line, '=');
  copy_span(key, line, static_cast<size_t>(equals - line));
  KRVConfigAllTrim(key);
  const char *rest = equals + 1;
  copy_span(value, rest, strcspn(rest, ";"));
  KRVConfigAllTrim(value);
}

// Starts with nothing read ahead.
void KRVConfigStartLines(KrvLineReader *r, PlatFile *in) {
  r->in = in;
  r->have_ahead = false;
  r->in_long_line = false;
}

// Tells whether a piece ends with a line end.
static bool ends_line(const char *piece) {
  size_t n = strlen(piece);
  return n > 0 && piece[n - 1] == '\n';
}

// A piece without a line end is the file's last line when nothing follows
// it, else the start of a line longer than the buffer; then every piece up
// to and with the one that ends the line belongs to it.
bool KRVConfigNextLine(KrvLineReader *r, char *line, bool *whole) {
  if (r->have_ahead) {
    memcpy(line, r->ahead, sizeof r->ahead);
    r->have_ahead = false;
  } else if (!plat_gets(r->in, line, kKrvLineSize)) {
    return false;
  }
  bool ends = ends_line(line);
  if (r->in_long_line) {
    r->in_long_line = !ends;
    *whole = false;
    return true;
  }
  if (!ends) {
    r->have_ahead = plat_gets(r->in, r->ahead, kKrvLineSize) != nullptr;
    r->in_long_line = r->have_ahead;
  }
  *whole = !r->in_long_line;
  return true;
}
