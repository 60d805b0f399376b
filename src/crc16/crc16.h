// CRC-16/XMODEM of node lists: polynomial 0x1021, most significant bit
// first, initial value 0, no reflection, no final XOR.
#pragma once

#include <cstddef>
#include <cstdint>

// The lookup table: entry i is i << 8 put through eight shift-and-XOR steps.
extern const uint16_t crctab[256];

// Returns the CRC register icrc after the icnt bytes at icp.
uint16_t updcrc(uint16_t icrc, const unsigned char *icp, uint16_t icnt);

// Returns the register crc after the n bytes at p; the same as updcrc, for
// buffers of any size, several bytes per step.
uint16_t crc16_update(uint16_t crc, const unsigned char *p, size_t n);

// The CRC of a text as stored and of its CR LF form, in which every LF
// that no CR precedes counts as CR LF: a list whose lines came to end in
// LF alone keeps the CRC of the form it was issued in. Start from {}.
struct Crc16Forms {
  uint16_t raw;
  uint16_t crlf;
  bool bare_lf_seen;  // until then the two are one
  bool after_cr;      // the last byte fed was a CR
};

// Feeds the n bytes at p to both CRCs of forms, in one pass.
void crc16_update_forms(Crc16Forms *forms, const unsigned char *p, size_t n);

// Computes the CRC, from 0, over the whole file into *R_CRC; 0, or -1
// when the file cannot be opened or read.
int crc16file(const char *file_name, uint16_t *R_CRC);
