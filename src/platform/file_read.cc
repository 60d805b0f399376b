#include <cstring>

#include "disk.h"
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

// Reads up to n bytes from disk straight into dst, past the used-up
// buffer; returns the count, 0 at the end of the file or on an error.
static size_t read_direct(PlatFile *f, unsigned char *dst, size_t n) {
  f->base += static_cast<long long>(f->fill);
  f->start = 0;
  f->fill = 0;
  f->searched = 0;
  if (f->at_end || f->read_failed) return 0;
  long long got = plat_disk.read(f->fd, dst, n);
  if (got < 0) f->read_failed = true;
  if (got == 0) f->at_end = true;
  if (got <= 0) return 0;
  f->base += got;
  return static_cast<size_t>(got);
}

// Reads up to n bytes, as many as the file still has. A binary read of a
// buffer's size or more skips the buffer once it is used up.
size_t plat_read(PlatFile *f, void *buf, size_t n) {
  if (!file_begin_reading(f)) return 0;
  unsigned char *out = static_cast<unsigned char *>(buf);
  size_t got = 0;
  while (got < n) {
    if (!f->text && f->start == f->fill && n - got >= kPlatFileBuffer) {
      size_t direct = read_direct(f, out + got, n - got);
      if (direct == 0) break;
      got += direct;
      continue;
    }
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

// Looks for the LF in what the buffer holds, refilling it once it is used
// up. A stream that reads on from a buffer searched to its end for a 0x1A,
// as a diff does from one command line to the next, needs nothing else.
const char *plat_peek_line(PlatFile *f, size_t *length) {
  bool searched = f->use == kBufferReading && f->searched >= f->fill;
  if (!searched && !file_begin_reading(f)) return nullptr;
  if (f->start == f->fill && !file_refill(f)) return nullptr;
  const unsigned char *line = f->buffer + f->start;
  const void *lf = memchr(line, '\n', f->fill - f->start);
  if (lf == nullptr) return nullptr;
  *length = static_cast<size_t>(static_cast<const unsigned char *>(lf) - line) + 1;
  return reinterpret_cast<const char *>(line);
}

// Moves past the line.
void plat_take_line(PlatFile *f, size_t length) { f->start += length; }

// Drops buffer after buffer until the text ends, where a 0x1A that cut
// the last one short is remembered.
bool plat_text_end_marked(PlatFile *f) {
  if (!f->text || !file_begin_reading(f)) return false;
  do {
    f->start = f->fill;
  } while (file_refill(f));
  return f->end_mark && !f->read_failed;
}
