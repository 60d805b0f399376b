// The ways the CRC routine runs, apart, so that each can be checked
// against the byte-at-a-time definition on any machine that has it, and
// the choice among them, which a test may force.
#pragma once

#include <cstddef>
#include <cstdint>

// Returns the register crc after the n bytes at p, sixteen table lookups
// per sixteen bytes; it runs everywhere.
uint16_t crc16_update_table(uint16_t crc, const unsigned char *p, size_t n);

// Tells whether this processor has the carry-less multiplication that
// crc16_update_clmul needs; false where it was not built in.
bool crc16_clmul_usable();

// Returns the register crc after the n bytes at p by folding 64 bytes at a
// time with carry-less multiplication; call it only when
// crc16_clmul_usable() says so.
uint16_t crc16_update_clmul(uint16_t crc, const unsigned char *p, size_t n);

// Tells whether this processor multiplies carry-less in 512-bit registers
// (and the system keeps them), as crc16_update_wide needs; false where it
// was not built in.
bool crc16_wide_usable();

// Returns the register crc after the n bytes at p by folding 256 bytes at
// a time in 512-bit registers; call it only when crc16_wide_usable() says
// so.
uint16_t crc16_update_wide(uint16_t crc, const unsigned char *p, size_t n);

// The kernels crc16_update chooses from, slowest first.
enum Crc16Kernel {
  kCrc16Table = 0,
  kCrc16Clmul = 1,
  kCrc16Wide = 2,
};

// The fastest kernel this processor runs.
Crc16Kernel crc16_best_kernel();

// Makes crc16_update use at most kernel from now on (kCrc16Table: the
// portable way everywhere); one this processor lacks gives its best.
void crc16_limit_kernel(Crc16Kernel kernel);

// The kernel crc16_update uses for long buffers now.
Crc16Kernel crc16_kernel_in_use();

// Returns x^power modulo the CRC's polynomial, as the folding constants
// are made: a block of the message multiplied by it stands for the same
// block moved power bits further from the end.
constexpr uint16_t crc16_x_power_mod(unsigned power) {
  unsigned r = 1;
  for (unsigned i = 0; i < power; ++i) {
    r <<= 1;
    if (r & 0x10000) r ^= 0x11021;
  }
  return static_cast<uint16_t>(r);
}
