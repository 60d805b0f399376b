#include "body_crc.h"

#include <cstring>

#include "crc16_stream.h"

namespace {

// Ends the header at the first LF of the n bytes at p, the first of which
// is byte at of the list: the CRC starts over after it. Returns the bytes
// of the header among them, all n while it goes on.
size_t end_header(BodyCrc *c, const unsigned char *p, size_t n, long long at) {
  const void *lf = memchr(p, '\n', n);
  if (lf == nullptr) return n;
  c->in_header = false;
  size_t header = static_cast<size_t>(static_cast<const unsigned char *>(lf) - p) + 1;
  // The body's blocks begin where the list's 64-byte chunks do.
  crc16_stream_start(&c->crc, static_cast<size_t>((at + static_cast<long long>(header)) % 64));
  return header;
}

// Skips up to the first LF, then feeds every later byte.
void feed_text(BodyCrc *c, const unsigned char *p, size_t n) {
  long long at = c->seen;
  c->seen += static_cast<long long>(n);
  if (c->in_header) {
    size_t header = end_header(c, p, n, at);
    p += header;
    n -= header;
  }
  crc16_stream_feed(&c->crc, p, n);
}

// Feeds the bytes a stream was given up to the end of its text.
void feed_written(void *context, const unsigned char *bytes, size_t n) {
  BodyCrc *c = static_cast<BodyCrc *>(context);
  long long at = c->seen;
  if (c->text_end >= 0 && at + static_cast<long long>(n) > c->text_end) {
    n = at >= c->text_end ? 0 : static_cast<size_t>(c->text_end - at);
  }
  feed_text(c, bytes, n);
}

// Moves the lines a stream is given into the CRC as they are copied. The
// header's line goes in too, alone, and the CRC starts over after it.
long long move_written(void *context, const unsigned char *from, size_t len, unsigned char *to,
                       bool after_cr, long long want, size_t *span) {
  BodyCrc *c = static_cast<BodyCrc *>(context);
  long long lines = 0;
  size_t header = 0;
  if (c->in_header) {
    lines = crc16_stream_move_lines(&c->crc, from, len, to, after_cr, 1, &header);
    long long at = c->seen;
    c->seen += static_cast<long long>(header);
    if (lines == 0) {
      *span = header;
      return 0;
    }
    end_header(c, to, header, at);
    if (want == 1) {
      *span = header;
      return 1;
    }
    after_cr = false;
  }
  size_t body = 0;
  lines += crc16_stream_move_lines(&c->crc, from + header, len - header, to + header, after_cr,
                                   want - lines, &body);
  c->seen += static_cast<long long>(body);
  *span = header + body;
  return lines;
}

}  // namespace

// Nothing is seen yet: the header comes first.
void body_crc_start(BodyCrc *c) {
  c->in_header = true;
  c->ended = false;
  crc16_stream_start(&c->crc, 0);
  c->seen = 0;
  c->text_end = -1;
  c->watch.seen = feed_written;
  c->watch.move = move_written;
  c->watch.context = c;
}

// Feeds the bytes before a 0x1A, the header's own aside.
void body_crc_feed(BodyCrc *c, const unsigned char *p, size_t n) {
  if (c->ended) return;
  if (c->in_header) {
    const void *lf = memchr(p, '\n', n);
    size_t header = lf == nullptr ? n : static_cast<size_t>(static_cast<const unsigned char *>(lf) - p) + 1;
    feed_text(c, p, header);
    p += header;
    n -= header;
  }
  const void *end_mark = memchr(p, kTextEndMark, n);
  if (end_mark != nullptr) {
    n = static_cast<size_t>(static_cast<const unsigned char *>(end_mark) - p);
    c->ended = true;
  }
  feed_text(c, p, n);
}

// The stream's CRC, or 0 while no body has begun.
uint16_t body_crc_value(const BodyCrc *c) {
  return c->in_header ? 0 : crc16_stream_value(&c->crc);
}

// Marks the end. The stream copies what it is given from now on and shows
// it to the watch, which cuts it there.
void body_crc_text_ends(BodyCrc *c, long long at) {
  c->text_end = at;
  c->watch.move = nullptr;
}

// Hangs the record's watch on the stream.
void body_crc_watch(BodyCrc *c, PlatFile *f) {
  body_crc_start(c);
  plat_watch_writes(f, &c->watch);
}
