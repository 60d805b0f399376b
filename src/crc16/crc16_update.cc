// The CRC routine: carry-less multiplication where the processor has it,
// in 512-bit registers where it has those, sixteen table lookups per
// sixteen bytes elsewhere, and one byte at a time for the rest, with the
// same results every way.
#include <cstddef>

#include "crc16.h"
#include "crc16_kernels.h"

namespace {

constexpr uint16_t kPolynomial = 0x1021;

// Sixteen tables: entry i of table k is the register, from 0, after the
// byte i followed by k zero bytes. Because the CRC is linear, sixteen
// bytes fed to a register give the XOR of sixteen lookups, one in each.
struct SliceTables {
  uint16_t t[16][256];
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
  for (int k = 1; k < 16; ++k) {
    for (unsigned i = 0; i < 256; ++i) {
      unsigned prev = s.t[k - 1][i];
      s.t[k][i] = static_cast<uint16_t>((prev << 8) ^ s.t[0][prev >> 8]);
    }
  }
  return s;
}

constexpr SliceTables kSlices = make_slices();

// Below this many bytes the multiplication's set-up costs more than it saves.
constexpr size_t kClmulFrom = 256;
// Below this many the wide registers' set-up does.
constexpr size_t kWideFrom = 1024;

// The limit a test set, or the best kernel while none is set.
Crc16Kernel kernel_limit = kCrc16Wide;

}  // namespace

// Returns the register crc after the n bytes at p, sixteen bytes a step.
uint16_t crc16_update_table(uint16_t crc, const unsigned char *p, size_t n) {
  unsigned c = crc;
  const auto &t = kSlices.t;
  // The register's two bytes fold into the first two bytes of each step,
  // so only those two lookups wait for the previous step.
  while (n >= 16) {
    c = t[15][p[0] ^ (c >> 8)] ^ t[14][p[1] ^ (c & 0xFF)] ^ t[13][p[2]] ^ t[12][p[3]] ^
        t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^
        t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
    p += 16;
    n -= 16;
  }
  while (n > 0) {
    c = ((c << 8) ^ crctab[(c >> 8) ^ *p]) & 0xFFFF;
    ++p;
    --n;
  }
  return static_cast<uint16_t>(c);
}

// Asks the processor once.
Crc16Kernel crc16_best_kernel() {
  static const Crc16Kernel best =
      crc16_wide_usable() ? kCrc16Wide : (crc16_clmul_usable() ? kCrc16Clmul : kCrc16Table);
  return best;
}

// Sets the limit.
void crc16_limit_kernel(Crc16Kernel kernel) { kernel_limit = kernel; }

// The better of the limit and what the processor has.
Crc16Kernel crc16_kernel_in_use() {
  Crc16Kernel best = crc16_best_kernel();
  return kernel_limit < best ? kernel_limit : best;
}

// Returns the register crc after the n bytes at p, by the fastest way
// this processor offers.
uint16_t crc16_update(uint16_t crc, const unsigned char *p, size_t n) {
  Crc16Kernel kernel = crc16_kernel_in_use();
  if (kernel == kCrc16Wide && n >= kWideFrom) return crc16_update_wide(crc, p, n);
  if (kernel != kCrc16Table && n >= kClmulFrom) return crc16_update_clmul(crc, p, n);
  return crc16_update_table(crc, p, n);
}

// Returns the CRC register icrc after the icnt bytes at icp.
uint16_t updcrc(uint16_t icrc, const unsigned char *icp, uint16_t icnt) {
  return crc16_update(icrc, icp, icnt);
}
