#include "body_crc.h"

#include <cstring>

#include "crc16.h"

namespace {

// Feeds the bytes a stream wrote.
void feed_written(void *context, const unsigned char *bytes, size_t n) {
  body_crc_feed(static_cast<BodyCrc *>(context), bytes, n);
}

}  // namespace

// Nothing is seen yet: the header comes first.
void body_crc_start(BodyCrc *c) {
  c->in_header = true;
  c->ended = false;
  c->crc = 0;
  c->watch.seen = feed_written;
  c->watch.context = c;
}

// Skips up to the first LF, then feeds every later byte up to a 0x1A.
void body_crc_feed(BodyCrc *c, const unsigned char *p, size_t n) {
  if (c->ended) return;
  if (c->in_header) {
    const void *lf = memchr(p, '\n', n);
    if (lf == nullptr) return;
    c->in_header = false;
    size_t skipped = static_cast<size_t>(static_cast<const unsigned char *>(lf) - p) + 1;
    p += skipped;
    n -= skipped;
  }
  const void *end_mark = memchr(p, kTextEndMark, n);
  if (end_mark != nullptr) {
    n = static_cast<size_t>(static_cast<const unsigned char *>(end_mark) - p);
    c->ended = true;
  }
  c->crc = crc16_update(c->crc, p, n);
}

// Hangs the record's watch on the stream.
void body_crc_watch(BodyCrc *c, PlatFile *f) {
  body_crc_start(c);
  plat_watch_writes(f, &c->watch);
}
