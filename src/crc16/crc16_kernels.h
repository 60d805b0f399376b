// The two ways the CRC routine runs, apart, so that each can be checked
// against the byte-at-a-time definition on any machine that has it.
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
