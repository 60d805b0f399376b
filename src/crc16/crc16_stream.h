// The CRC-16 of a stream of bytes that come in pieces of any size, from a
// register of 0: what crc16_update gives over all of them at once. Each
// 64-byte block is folded once it is whole, so that lines moved into a
// buffer can be counted, copied and taken into the CRC in one pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crc16_kernels.h"

struct Crc16Stream {
  // The whole blocks so far, folded into four lanes of sixteen bytes each
  // (byte order turned around): newer stands where the last block does,
  // older where the one before it does.
  alignas(64) unsigned char older[64];
  alignas(64) unsigned char newer[64];
  // The block begun, from its start; pending_bytes of it are taken.
  alignas(64) unsigned char pending[64];
  size_t pending_bytes;
  uint16_t crc;        // the register, while the tables take the stream
  Crc16Kernel kernel;  // the way the stream folds, fixed when it starts
};

// Starts s over, before its first byte. It takes the CRC routine's
// kernel, but none wider than the line scan in use, so that the lines
// moved into it are scanned and folded in one pass. Its blocks begin lead
// bytes (below 64) before the first byte, which the CRC does not count,
// so that they may fall on the boundaries of a buffer's 64-byte chunks.
void crc16_stream_start(Crc16Stream *s, size_t lead);

// Feeds the n bytes at p.
void crc16_stream_feed(Crc16Stream *s, const unsigned char *p, size_t n);

// The CRC of every byte fed so far.
uint16_t crc16_stream_value(const Crc16Stream *s);

// Counts up to want LFs of from[0, len) as plat_scan_lines does (before
// from[0] stands a CR when after_cr), copies the bytes counted to to and
// feeds them to s, in one pass over them. Returns the LFs counted, with
// *span as plat_scan_lines gives it.
long long crc16_stream_move_lines(Crc16Stream *s, const unsigned char *from, size_t len,
                                  unsigned char *to, bool after_cr, long long want,
                                  size_t *span);
