// The CRC by folding: the message is taken as one long polynomial, and a
// block of it times x^k is replaced by that block times (x^k mod P), which
// leaves the remainder, and so the CRC, unchanged. Sixteen-byte blocks
// are folded with the processor's carry-less multiplication; the last
// block and the bytes after it go through the tables.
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

#define CRC16_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))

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
  __m128i x0 = _mm_xor_si128(load_block(p), _mm_slli_si128(_mm_cvtsi32_si128(crc), 14));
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
  while (n >= 16) {
    x3 = fold(x3, by128, load_block(p));
    p += 16;
    n -= 16;
  }
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  unsigned char last[16];
  _mm_storeu_si128(reinterpret_cast<__m128i *>(last), _mm_shuffle_epi8(x3, reverse));
  return crc16_update_table(crc16_update_table(0, last, sizeof last), p, n);
}

#else

// No carry-less multiplication is built in for this processor.
bool crc16_clmul_usable() { return false; }

// Only the tables are built in here.
uint16_t crc16_update_clmul(uint16_t crc, const unsigned char *p, size_t n) {
  return crc16_update_table(crc, p, n);
}

#endif
