// The CRC routine by folding (crc16_fold.h tells how): four lanes of
// sixteen-byte blocks folded side by side with carry-less multiplication,
// sixteen where the processor multiplies in 512-bit registers; the last
// block and the bytes after it go through the tables.
#include "crc16_fold.h"
#include "crc16_kernels.h"

#if defined(__x86_64__)

namespace {

// The first sixteen bits of a block, as the starting register enters it.
CRC16_CLMUL_TARGET inline __m128i register_block(uint16_t crc) {
  return _mm_slli_si128(_mm_cvtsi32_si128(crc), 14);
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
  const __m128i by512 = constants(kBy512High, kBy512Low);
  while (n >= 64) {
    x0 = fold(x0, by512, load_block(p));
    x1 = fold(x1, by512, load_block(p + 16));
    x2 = fold(x2, by512, load_block(p + 32));
    x3 = fold(x3, by512, load_block(p + 48));
    p += 64;
    n -= 64;
  }
  const __m128i by128 = constants(kBy128High, kBy128Low);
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
  __m128i lanes[4];
  _mm512_storeu_si512(lanes, x3);
  return finish(fold_lanes(lanes), p, n);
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
