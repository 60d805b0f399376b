#include "body_crc.h"

#include <cstring>

#include "crc16.h"

namespace {

// Skips up to the first LF, then feeds every later byte.
void feed_text(BodyCrc *c, const unsigned char *p, size_t n) {
  if (c->in_header) {
    const void *lf = memchr(p, '\n', n);
    if (lf == nullptr) return;
    c->in_header = false;
    size_t skipped = static_cast<size_t>(static_cast<const unsigned char *>(lf) - p) + 1;
    p += skipped;
    n -= skipped;
  }
  c->crc = crc16_update(c->crc, p, n);
}

// Feeds the bytes a stream wrote up to the end of its text.
void feed_written(void *context, const unsigned char *bytes, size_t n) {
  BodyCrc *c = static_cast<BodyCrc *>(context);
  long long at = c->seen;
  c->seen += static_cast<long long>(n);
  if (c->text_end >= 0 && c->seen > c->text_end) {
    n = at >= c->text_end ? 0 : static_cast<size_t>(c->text_end - at);
  }
  feed_text(c, bytes, n);
}

}  // namespace

// Nothing is seen yet: the header comes first.
void body_crc_start(BodyCrc *c) {
  c->in_header = true;
  c->ended = false;
  c->crc = 0;
  c->seen = 0;
  c->text_end = -1;
  c->watch.seen = feed_written;
  c->watch.move = nullptr;
  c->watch.context = c;
}

// Feeds the bytes before a 0x1A, the header's own aside.
void body_crc_feed(BodyCrc *c, const unsigned char *p, size_t n) {
  if (c->ended) return;
  if (c->in_header) {
    const void *lf = memchr(p, '\n', n);
    if (lf == nullptr) return;
    size_t skipped = static_cast<size_t>(static_cast<const unsigned char *>(lf) - p) + 1;
    feed_text(c, p, skipped);
    p += skipped;
    n -= skipped;
  }
  const void *end_mark = memchr(p, kTextEndMark, n);
  if (end_mark != nullptr) {
    n = static_cast<size_t>(static_cast<const unsigned char *>(end_mark) - p);
    c->ended = true;
  }
  feed_text(c, p, n);
}

// Marks the end.
void body_crc_text_ends(BodyCrc *c, long long at) { c->text_end = at; }

// Hangs the record's watch on the stream.
void body_crc_watch(BodyCrc *c, PlatFile *f) {
  body_crc_start(c);
  plat_watch_writes(f, &c->watch);
}
