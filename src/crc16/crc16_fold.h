// The steps of the CRC by folding, shared by the routine and the stream:
// the message is taken as one long polynomial, and a block of it times x^k
// is replaced by that block times (x^k mod P), which leaves the remainder,
// and so the CRC, unchanged. Sixteen-byte blocks are folded with the
// processor's carry-less multiplication, four at a time where it
// multiplies in 512-bit registers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crc16_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

// The constants for moving a block of 128 bits by 512 bits (four blocks
// folded side by side) and by 128 bits (one block onto the next): the
// high half of a block lies 64 bits further than its low half.
constexpr uint16_t kBy512High = crc16_x_power_mod(512 + 64);
constexpr uint16_t kBy512Low = crc16_x_power_mod(512);
constexpr uint16_t kBy128High = crc16_x_power_mod(128 + 64);
constexpr uint16_t kBy128Low = crc16_x_power_mod(128);
// Two 64-byte blocks side by side move by 1024 bits.
constexpr uint16_t kBy1024High = crc16_x_power_mod(1024 + 64);
constexpr uint16_t kBy1024Low = crc16_x_power_mod(1024);
// Sixteen blocks side by side, four to a register, move by 2048 bits.
constexpr uint16_t kBy2048High = crc16_x_power_mod(2048 + 64);
constexpr uint16_t kBy2048Low = crc16_x_power_mod(2048);

#define CRC16_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))
#define CRC16_WIDE_TARGET \
  __attribute__((target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")))

// Turns sixteen bytes around, so that the first byte's top bit is the
// highest power, as the CRC feeds bits most significant first.
CRC16_CLMUL_TARGET inline __m128i reverse_block(__m128i bytes) {
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm_shuffle_epi8(bytes, reverse);
}

// Loads sixteen bytes as a polynomial.
CRC16_CLMUL_TARGET inline __m128i load_block(const unsigned char *p) {
  return reverse_block(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

// Returns x moved by the distance the constants k stand for, XORed onto
// the block that lies there. Each product has under 80 bits, so it fits.
CRC16_CLMUL_TARGET inline __m128i fold(__m128i x, __m128i k, __m128i onto) {
  __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), onto);
}

// The constants k of fold for moving by high and low.
CRC16_CLMUL_TARGET inline __m128i constants(uint16_t high, uint16_t low) {
  return _mm_set_epi64x(high, low);
}

// Folds x, the block before the last 16 * k + n bytes at p, onto the
// whole blocks there, then puts the last block and the tail through the
// tables from 0, as the register's value was XORed into the first two
// bytes of the message at the start.
CRC16_CLMUL_TARGET inline uint16_t finish(__m128i x, const unsigned char *p, size_t n) {
  const __m128i by128 = constants(kBy128High, kBy128Low);
  while (n >= 16) {
    x = fold(x, by128, load_block(p));
    p += 16;
    n -= 16;
  }
  unsigned char last[16];
  _mm_storeu_si128(reinterpret_cast<__m128i *>(last), reverse_block(x));
  return crc16_update_table(crc16_update_table(0, last, sizeof last), p, n);
}

// Folds four blocks, lanes[0] first, into one that stands where the last
// of them does.
CRC16_CLMUL_TARGET inline __m128i fold_lanes(const __m128i *lanes) {
  const __m128i by128 = constants(kBy128High, kBy128Low);
  __m128i x = lanes[0];
  for (int k = 1; k < 4; ++k) x = fold(x, by128, lanes[k]);
  return x;
}

// Turns the sixteen bytes of each of four blocks around, as reverse_block
// does one.
CRC16_WIDE_TARGET inline __m512i reverse_wide(__m512i bytes) {
  const long long low = 0x08090A0B0C0D0E0F;
  const long long high = 0x0001020304050607;
  const __m512i reverse = _mm512_set_epi64(high, low, high, low, high, low, high, low);
  return _mm512_shuffle_epi8(bytes, reverse);
}

// Loads 64 bytes as four blocks, each as load_block makes it.
CRC16_WIDE_TARGET inline __m512i load_wide(const unsigned char *p) {
  return reverse_wide(_mm512_loadu_si512(p));
}

// The constants k of fold for each of four blocks.
CRC16_WIDE_TARGET inline __m512i wide_constants(uint16_t high, uint16_t low) {
  return _mm512_set_epi64(high, low, high, low, high, low, high, low);
}

// Folds four blocks at once, as fold does one.
CRC16_WIDE_TARGET inline __m512i fold_wide(__m512i x, __m512i k, __m512i onto) {
  __m512i low = _mm512_clmulepi64_epi128(x, k, 0x00);
  __m512i high = _mm512_clmulepi64_epi128(x, k, 0x11);
  return _mm512_ternarylogic_epi64(low, high, onto, 0x96);
}

#endif
