// The CRC by folding: the message is taken as one long polynomial, and a
// block of it times x^k is replaced by that block times (x^k mod P), which
// leaves the remainder, and so the CRC, unchanged. Sixteen-byte blocks
// are folded with the processor's carry-less multiplication, sixteen at
// a time where it multiplies in 512-bit registers; the last block and the
// bytes after it go through the tables.
#include "crc16_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

// The constants for moving a block of 128 bits by 512 bits (four blocks
// folded side by side) and by 128 bits (one block onto the next): the
// high half of a block lies 64 bits further than its low half.
constexpr uint16_t kBy512High = crc16_x_power_mod(512 + 64);
constexpr uint16_t kBy512Low = crc16_x_power_mod(512);
constexpr uint16_t kBy128High = crc16_x_power_mod(128 + 64);
constexpr uint16_t kBy128Low = crc16_x_power_mod(128);
// Sixteen blocks side by side, four to a register, move by 2048 bits.
constexpr uint16_t kBy2048High = crc16_x_power_mod(2048 + 64);
constexpr uint16_t kBy2048Low = crc16_x_power_mod(2048);

#define CRC16_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))
#define CRC16_WIDE_TARGET \
  __attribute__((target("avx512f,avx512bw,vpclmulqdq,pclmul,ssse3")))

// Loads sixteen bytes as a polynomial: the first byte's top bit is the
// highest power, as the CRC feeds bits most significant first.
CRC16_CLMUL_TARGET inline __m128i load_block(const unsigned char *p) {
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), reverse);
}

// Returns x moved by the distance the constants k stand for, XORed onto
// the block that lies there. Each product has under 80 bits, so it fits.
CRC16_CLMUL_TARGET inline __m128i fold(__m128i x, __m128i k, __m128i onto) {
  __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
  __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), onto);
}

// Folds x, the block before the last 16 * k + n bytes at p, onto the
// whole blocks there, then puts the last block and the tail through the
// tables from 0, as the register's value was XORed into the first two
// bytes of the message at the start.
CRC16_CLMUL_TARGET uint16_t finish(__m128i x, const unsigned char *p, size_t n) {
  const __m128i by128 = _mm_set_epi64x(kBy128High, kBy128Low);
  while (n >= 16) {
    x = fold(x, by128, load_block(p));
    p += 16;
    n -= 16;
  }
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  unsigned char last[16];
  _mm_storeu_si128(reinterpret_cast<__m128i *>(last), _mm_shuffle_epi8(x, reverse));
  return crc16_update_table(crc16_update_table(0, last, sizeof last), p, n);
}

// The first sixteen bits of a block, as the starting register enters it.
CRC16_CLMUL_TARGET inline __m128i register_block(uint16_t crc) {
  return _mm_slli_si128(_mm_cvtsi32_si128(crc), 14);
}

// Loads 64 bytes as four blocks, each as load_block makes it: the byte
// order of each block reversed.
CRC16_WIDE_TARGET inline __m512i load_wide(const unsigned char *p) {
  const long long low = 0x08090A0B0C0D0E0F;
  const long long high = 0x0001020304050607;
  const __m512i reverse = _mm512_set_epi64(high, low, high, low, high, low, high, low);
  return _mm512_shuffle_epi8(_mm512_loadu_si512(p), reverse);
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

}  // namespace

// Asks the processor for carry-less multiplication and the byte shuffle.
bool crc16_clmul_usable() {
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}

// Folds four lanes of sixteen bytes side by side, then the lanes into one,
// then the remaining whole blocks; the last block and the tail go through
// the tables from 0, as the register's value was XORed into the first
// two bytes at the start.
CRC16_CLMUL_TARGET uint16_t crc16_update_clmul(uint16_t crc, const unsigned char *p, size_t n) {
  if (n < 64) return crc16_update_table(crc, p, n);
  // The register after the message is that of the message with the
  // starting register XORed into its first sixteen bits, from 0.
  __m128i x0 = _mm_xor_si128(load_block(p), register_block(crc));
  __m128i x1 = load_block(p + 16);
  __m128i x2 = load_block(p + 32);
  __m128i x3 = load_block(p + 48);
  p += 64;
  n -= 64;
  const __m128i by512 = _mm_set_epi64x(kBy512High, kBy512Low);
  while (n >= 64) {
    x0 = fold(x0, by512, load_block(p));
    x1 = fold(x1, by512, load_block(p + 16));
    x2 = fold(x2, by512, load_block(p + 32));
    x3 = fold(x3, by512, load_block(p + 48));
    p += 64;
    n -= 64;
  }
  const __m128i by128 = _mm_set_epi64x(kBy128High, kBy128Low);
  x1 = fold(x0, by128, x1);
  x2 = fold(x1, by128, x2);
  x3 = fold(x2, by128, x3);
  return finish(x3, p, n);
}

// Asks the processor for multiplication in 512-bit registers, the byte
// shuffle there, and whether the system keeps those registers.
bool crc16_wide_usable() {
  return crc16_clmul_usable() && __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("vpclmulqdq");
}

// Folds sixteen lanes of sixteen bytes side by side in four registers,
// then the registers into one, then its four blocks into one, as
// crc16_update_clmul does with four.
CRC16_WIDE_TARGET uint16_t crc16_update_wide(uint16_t crc, const unsigned char *p, size_t n) {
  if (n < 256) return crc16_update_clmul(crc, p, n);
  __m512i x0 = _mm512_xor_si512(load_wide(p),
                                _mm512_inserti32x4(_mm512_setzero_si512(), register_block(crc), 0));
  __m512i x1 = load_wide(p + 64);
  __m512i x2 = load_wide(p + 128);
  __m512i x3 = load_wide(p + 192);
  p += 256;
  n -= 256;
  const __m512i by2048 = wide_constants(kBy2048High, kBy2048Low);
  while (n >= 256) {
    x0 = fold_wide(x0, by2048, load_wide(p));
    x1 = fold_wide(x1, by2048, load_wide(p + 64));
    x2 = fold_wide(x2, by2048, load_wide(p + 128));
    x3 = fold_wide(x3, by2048, load_wide(p + 192));
    p += 256;
    n -= 256;
  }
  const __m512i by512 = wide_constants(kBy512High, kBy512Low);
  x1 = fold_wide(x0, by512, x1);
  x2 = fold_wide(x1, by512, x2);
  x3 = fold_wide(x2, by512, x3);
  while (n >= 64) {
    x3 = fold_wide(x3, by512, load_wide(p));
    p += 64;
    n -= 64;
  }
  alignas(64) unsigned char blocks[64];
  _mm512_store_si512(blocks, x3);
  const __m128i by128 = _mm_set_epi64x(kBy128High, kBy128Low);
  __m128i x = _mm_load_si128(reinterpret_cast<const __m128i *>(blocks));
  for (int k = 1; k < 4; ++k) {
    x = fold(x, by128, _mm_load_si128(reinterpret_cast<const __m128i *>(blocks + 16 * k)));
  }
  return finish(x, p, n);
}

#else

// No carry-less multiplication is built in for this processor.
bool crc16_clmul_usable() { return false; }

// Only the tables are built in here.
uint16_t crc16_update_clmul(uint16_t crc, const unsigned char *p, size_t n) {
  return crc16_update_table(crc, p, n);
}

// No wide multiplication is built in for this processor.
bool crc16_wide_usable() { return false; }

// Only the tables are built in here.
uint16_t crc16_update_wide(uint16_t crc, const unsigned char *p, size_t n) {
  return crc16_update_table(crc, p, n);
}

#endif
