// The CRC of a stream: bytes gathered into 64-byte blocks, each folded
// into two accumulators in turn, so that a block waits for the one before
// the last; the tables take the stream where nothing folds.
#include "crc16_stream.h"

#include <cstring>

#include "crc16_fold.h"
#include "crc16_kernels.h"
#include "file_lines.h"

namespace {

// The kernel of a stream that the line scan can keep pace with: a scan of
// sixteen bytes a compare goes with the carry-less folds (and the count of
// bits that every processor with them has), one of 64 with the folds in
// 512-bit registers.
Crc16Kernel kernel_with(PlatLineScan scan, Crc16Kernel kernel) {
  Crc16Kernel widest = kCrc16Table;
#if defined(__x86_64__)
  if (scan == kScanAvx512) widest = kCrc16Wide;
  if (scan == kScanSse2 && __builtin_cpu_supports("popcnt")) widest = kCrc16Clmul;
#else
  (void)scan;
#endif
  return kernel < widest ? kernel : widest;
}

#if defined(__x86_64__)
// Folds the blocks whole blocks at p into the stream's accumulators: each
// moves the accumulator of the block two before it by 1024 bits onto it.
CRC16_CLMUL_TARGET void fold_blocks(Crc16Stream *s, const unsigned char *p, size_t blocks) {
  const __m128i by1024 = constants(kBy1024High, kBy1024Low);
  __m128i older[4];
  __m128i newer[4];
  memcpy(older, s->older, sizeof older);
  memcpy(newer, s->newer, sizeof newer);
  for (; blocks > 0; --blocks, p += 64) {
    for (int k = 0; k < 4; ++k) {
      __m128i moved = fold(older[k], by1024, load_block(p + 16 * k));
      older[k] = newer[k];
      newer[k] = moved;
    }
  }
  memcpy(s->older, older, sizeof older);
  memcpy(s->newer, newer, sizeof newer);
}

// Moves older's blocks by 512 bits onto newer's, the lanes onto the last,
// and that onto the block begun.
CRC16_CLMUL_TARGET uint16_t folded_value(const Crc16Stream *s) {
  const __m128i by512 = constants(kBy512High, kBy512Low);
  __m128i older[4];
  __m128i lanes[4];
  memcpy(older, s->older, sizeof older);
  memcpy(lanes, s->newer, sizeof lanes);
  for (int k = 0; k < 4; ++k) lanes[k] = fold(older[k], by512, lanes[k]);
  return finish(fold_lanes(lanes), s->pending, s->pending_bytes);
}
#else
// Nothing folds here: the tables take every stream.
void fold_blocks(Crc16Stream *, const unsigned char *, size_t) {}

uint16_t folded_value(const Crc16Stream *) { return 0; }
#endif

}  // namespace

// Empty accumulators stand for no block at all: a zero block moved is
// zero, and zero bytes before the first from a register of 0 leave it so.
void crc16_stream_start(Crc16Stream *s, size_t lead) {
  memset(s->older, 0, sizeof s->older);
  memset(s->newer, 0, sizeof s->newer);
  memset(s->pending, 0, sizeof s->pending);
  s->pending_bytes = lead % sizeof s->pending;
  s->crc = 0;
  s->kernel = kernel_with(plat_line_scan_in_use(), crc16_kernel_in_use());
}

// Fills the block begun, then folds whole blocks where they lie.
void crc16_stream_feed(Crc16Stream *s, const unsigned char *p, size_t n) {
  if (s->kernel == kCrc16Table) {
    s->crc = crc16_update_table(s->crc, p, n);
    return;
  }
  const size_t block = sizeof s->pending;
  while (n > 0) {
    if (s->pending_bytes == 0 && n >= block) {
      size_t whole = n / block;
      fold_blocks(s, p, whole);
      p += whole * block;
      n -= whole * block;
      continue;
    }
    size_t run = block - s->pending_bytes;
    if (run > n) run = n;
    memcpy(s->pending + s->pending_bytes, p, run);
    s->pending_bytes += run;
    p += run;
    n -= run;
    if (s->pending_bytes == block) {
      fold_blocks(s, s->pending, 1);
      s->pending_bytes = 0;
    }
  }
}

// The register, or the accumulators folded onto the block begun.
uint16_t crc16_stream_value(const Crc16Stream *s) {
  return s->kernel == kCrc16Table ? s->crc : folded_value(s);
}
