#include <cstring>

#include "file.h"
#include "file_stream.h"

// Takes up to n raw bytes from the buffer into dst; in text mode their CR
// bytes are dropped. Returns the bytes delivered.
static size_t take(PlatFile *f, unsigned char *dst, size_t n) {
  const unsigned char *src = f->buffer + f->start;
  f->start += n;
  if (!f->text) {
    memcpy(dst, src, n);
    return n;
  }
  return file_copy_without_cr(dst, src, n);
}

// Reads up to n bytes, as many as the file still has.
size_t plat_read(PlatFile *f, void *buf, size_t n) {
  if (!file_begin_reading(f)) return 0;
  unsigned char *out = static_cast<unsigned char *>(buf);
  size_t got = 0;
  while (got < n) {
    if (f->start == f->fill && !file_refill(f)) break;
    size_t run = f->fill - f->start;
    if (run > n - got) run = n - got;
    got += take(f, out + got, run);
  }
  return got;
}

// Reads one line as fgets does, scanning the buffer for the LF.
char *plat_gets(PlatFile *f, char *buf, int size) {
  if (size <= 0) return nullptr;
  if (!file_begin_reading(f)) return nullptr;
  unsigned char *out = reinterpret_cast<unsigned char *>(buf);
  size_t room = static_cast<size_t>(size) - 1;
  size_t got = 0;
  while (got < room) {
    if (f->start == f->fill && !file_refill(f)) break;
    size_t run = f->fill - f->start;
    if (run > room - got) run = room - got;
    const void *lf = memchr(f->buffer + f->start, '\n', run);
    if (lf != nullptr) {
      run = static_cast<size_t>(static_cast<const unsigned char *>(lf) - (f->buffer + f->start)) + 1;
    }
    got += take(f, out + got, run);
    if (lf != nullptr) break;
  }
  if (got == 0 && size > 1) return nullptr;
  buf[got] = '\0';
  return buf;
}
