// The CRC of a list's body: every byte after its first LF, as stored, up
// to a 0x1A that ends the text. It is fed the bytes in order, from a file
// read back or from a stream as it writes them, with the same result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file.h"

// The byte that ends a list's text, when one does.
constexpr int kTextEndMark = 0x1A;

struct BodyCrc {
  bool in_header;  // the first LF has not come yet
  bool ended;      // a 0x1A ended the text
  uint16_t crc;
  PlatWriteWatch watch;
};

// Starts over, before the first byte of a list.
void body_crc_start(BodyCrc *c);

// Feeds the next n bytes of the list.
void body_crc_feed(BodyCrc *c, const unsigned char *p, size_t n);

// Starts over and feeds c every byte that f writes to disk from now on;
// c must stay in place while f writes.
void body_crc_watch(BodyCrc *c, PlatFile *f);
