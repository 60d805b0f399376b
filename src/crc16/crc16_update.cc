// The CRC routine: eight bytes per step for long stretches, one byte at a
// time for the rest, with the same results either way.
#include <cstddef>

#include "crc16.h"

namespace {

constexpr uint16_t kPolynomial = 0x1021;

// Eight tables: entry i of table k is the register, from 0, after the byte
// i followed by k zero bytes. Because the CRC is linear, eight bytes fed
// to a register give the XOR of eight lookups, one in each table.
struct SliceTables {
  uint16_t t[8][256];
};

// Builds the tables from the polynomial at compile time.
constexpr SliceTables make_slices() {
  SliceTables s{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i << 8;
    for (int bit = 0; bit < 8; ++bit) {
      c = (c & 0x8000) ? (c << 1) ^ kPolynomial : c << 1;
    }
    s.t[0][i] = static_cast<uint16_t>(c);
  }
  for (int k = 1; k < 8; ++k) {
    for (unsigned i = 0; i < 256; ++i) {
      unsigned prev = s.t[k - 1][i];
      s.t[k][i] = static_cast<uint16_t>((prev << 8) ^ s.t[0][prev >> 8]);
    }
  }
  return s;
}

constexpr SliceTables kSlices = make_slices();

}  // namespace

// Returns the register crc after the n bytes at p.
uint16_t crc16_update(uint16_t crc, const unsigned char *p, size_t n) {
  unsigned c = crc;
  // The register's two bytes fold into the first two bytes of each step,
  // so only those two lookups wait for the previous step.
  while (n >= 8) {
    c = kSlices.t[7][p[0] ^ (c >> 8)] ^ kSlices.t[6][p[1] ^ (c & 0xFF)] ^
        kSlices.t[5][p[2]] ^ kSlices.t[4][p[3]] ^ kSlices.t[3][p[4]] ^
        kSlices.t[2][p[5]] ^ kSlices.t[1][p[6]] ^ kSlices.t[0][p[7]];
    p += 8;
    n -= 8;
  }
  while (n > 0) {
    c = ((c << 8) ^ crctab[(c >> 8) ^ *p]) & 0xFFFF;
    ++p;
    --n;
  }
  return static_cast<uint16_t>(c);
}

// Returns the CRC register icrc after the icnt bytes at icp.
uint16_t updcrc(uint16_t icrc, const unsigned char *icp, uint16_t icnt) {
  return crc16_update(icrc, icp, icnt);
}
