// The CRC of a list's body: every byte after its first LF, as stored, up
// to a 0x1A that ends the text. It is fed the bytes in order, from a file
// read back or from a stream as it is given them, with the same result.
// A stream watched writes a text that holds no 0x1A (it was made from
// texts read up to theirs), so only the end it is told of ends it there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crc16_stream.h"
#include "file.h"

// The byte that ends a list's text, when one does.
constexpr int kTextEndMark = 0x1A;

struct BodyCrc {
  bool in_header;  // the first LF has not come yet
  bool ended;      // a 0x1A ended the text
  Crc16Stream crc;     // of the body so far; of the header too while in it
  long long seen;      // bytes fed, or given to the watched stream, so far
  long long text_end;  // where the watched stream's text ends; -1 while not told
  PlatWriteWatch watch;
};

// Starts over, before the first byte of a list.
void body_crc_start(BodyCrc *c);

// Feeds the next n bytes of the list.
void body_crc_feed(BodyCrc *c, const unsigned char *p, size_t n);

// The CRC of the body fed so far.
uint16_t body_crc_value(const BodyCrc *c);

// Starts over and feeds c every byte that f is given to write from now on,
// up to the end it is told of; the lines f moves in are taken into the
// CRC in the pass that copies them. c must stay in place while f writes.
void body_crc_watch(BodyCrc *c, PlatFile *f);

// Tells c that the text of the stream it watches ends at byte at (its
// position before an end mark is written): no later byte is fed.
void body_crc_text_ends(BodyCrc *c, long long at);
