// Lines moved into a stream's CRC: the line scan's count, with each chunk
// it takes stored where it goes and folded into the CRC while it is in a
// register. A stream's blocks follow its own bytes, so the count's first
// chunk is cut to end where the block begun does; the chunks after it are
// the stream's blocks.
#include <cstring>

#include "crc16_fold.h"
#include "crc16_kernels.h"
#include "crc16_stream.h"
#include "line_scan.h"

namespace {

// The tables take each chunk as it is copied.
struct TableSink {
  Crc16Stream *s;
  unsigned char *to;
  uint16_t crc;

  TableSink(Crc16Stream *stream, unsigned char *into) : s(stream), to(into), crc(stream->crc) {}
  void keep() { s->crc = crc; }
  size_t first_chunk() const { return kLineChunk; }
  void whole(const ByteScan::Block &b, size_t at) { part(b, at, kLineChunk); }
  void part(const unsigned char *p, size_t at, size_t n) {
    memcpy(to + at, p, n);
    crc = crc16_update_table(crc, p, n);
  }
};

// Counts with Scan into Sink, which takes the stream's state from s at
// the start and gives it back at the end.
template <class Scan, class Sink>
inline long long move_into(Crc16Stream *s, const unsigned char *from, size_t len,
                           unsigned char *to, bool after_cr, long long want, size_t *span) {
  Scan scan;
  Sink sink(s, to);
  long long lines = take_lines(scan, sink, from, len, after_cr, want, span);
  sink.keep();
  return lines;
}

#if defined(__x86_64__)
#define CRC16_SSE2_LINES_TARGET __attribute__((target("sse2,pclmul,ssse3"), flatten))
#define CRC16_WIDE_LINES_TARGET                                                            \
  __attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2,vpclmulqdq,pclmul,ssse3"), \
                 flatten))

// Four lanes in sixteen-byte registers, two accumulators of them: each
// chunk is stored with four moves and folded with four pairs of
// multiplications. The block begun is gathered in the stream's memory.
struct ClmulSink {
  Crc16Stream *s;
  unsigned char *to;
  __m128i by1024;
  __m128i older[4];
  __m128i newer[4];

  CRC16_CLMUL_TARGET ClmulSink(Crc16Stream *stream, unsigned char *into)
      : s(stream), to(into), by1024(constants(kBy1024High, kBy1024Low)) {
    memcpy(older, s->older, sizeof older);
    memcpy(newer, s->newer, sizeof newer);
  }
  CRC16_CLMUL_TARGET void keep() {
    memcpy(s->older, older, sizeof older);
    memcpy(s->newer, newer, sizeof newer);
  }
  CRC16_CLMUL_TARGET void fold_in(const __m128i *v) {
    for (int k = 0; k < 4; ++k) {
      __m128i moved = fold(older[k], by1024, reverse_block(v[k]));
      older[k] = newer[k];
      newer[k] = moved;
    }
  }
  size_t first_chunk() const { return kLineChunk - s->pending_bytes; }
  CRC16_CLMUL_TARGET void whole(const Sse2Block &b, size_t at) {
    for (int k = 0; k < 4; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at + 16 * k), b.v[k]);
    }
    fold_in(b.v);
  }
  CRC16_CLMUL_TARGET void part(const unsigned char *p, size_t at, size_t n) {
    memcpy(to + at, p, n);
    memcpy(s->pending + s->pending_bytes, p, n);
    s->pending_bytes += n;
    if (s->pending_bytes < kLineChunk) return;
    __m128i v[4];
    memcpy(v, s->pending, sizeof v);
    fold_in(v);
    s->pending_bytes = 0;
  }
};

// Moves with the scan of sixteen bytes a compare and the carry-less folds.
CRC16_SSE2_LINES_TARGET long long move_clmul(Crc16Stream *s, const unsigned char *from,
                                             size_t len, unsigned char *to, bool after_cr,
                                             long long want, size_t *span) {
  return move_into<Sse2Scan, ClmulSink>(s, from, len, to, after_cr, want, span);
}

// The address n bytes before p, for a masked load or store that touches
// only bytes from p on.
inline uintptr_t address_before(const unsigned char *p, size_t n) {
  return reinterpret_cast<uintptr_t>(p) - n;
}

// Four lanes in one 512-bit register, two accumulators of them; the block
// begun is held in a register too, and the bytes of a part are loaded
// into it in place under a mask.
struct WideSink {
  Crc16Stream *s;
  unsigned char *to;
  __m512i by1024;
  __m512i older;
  __m512i newer;
  __m512i pending;
  size_t pending_bytes;

  CRC16_WIDE_TARGET WideSink(Crc16Stream *stream, unsigned char *into)
      : s(stream),
        to(into),
        by1024(wide_constants(kBy1024High, kBy1024Low)),
        older(_mm512_loadu_si512(s->older)),
        newer(_mm512_loadu_si512(s->newer)),
        pending(_mm512_loadu_si512(s->pending)),
        pending_bytes(s->pending_bytes) {}
  CRC16_WIDE_TARGET void keep() {
    _mm512_storeu_si512(s->older, older);
    _mm512_storeu_si512(s->newer, newer);
    _mm512_storeu_si512(s->pending, pending);
    s->pending_bytes = pending_bytes;
  }
  CRC16_WIDE_TARGET void fold_in(__m512i block) {
    __m512i moved = fold_wide(older, by1024, reverse_wide(block));
    older = newer;
    newer = moved;
  }
  size_t first_chunk() const { return kLineChunk - pending_bytes; }
  CRC16_WIDE_TARGET void whole(const __m512i &b, size_t at) {
    _mm512_storeu_si512(to + at, b);
    fold_in(b);
  }
  CRC16_WIDE_TARGET void part(const unsigned char *p, size_t at, size_t n) {
    uint64_t placed = line_first_bytes(n) << pending_bytes;
    pending = _mm512_mask_loadu_epi8(
        pending, placed, reinterpret_cast<const void *>(address_before(p, pending_bytes)));
    _mm512_mask_storeu_epi8(reinterpret_cast<void *>(address_before(to + at, pending_bytes)),
                            placed, pending);
    pending_bytes += n;
    if (pending_bytes < kLineChunk) return;
    fold_in(pending);
    pending_bytes = 0;
  }
};

// Moves with the scan of 64 bytes a compare and the folds in 512-bit
// registers.
CRC16_WIDE_LINES_TARGET long long move_wide(Crc16Stream *s, const unsigned char *from,
                                            size_t len, unsigned char *to, bool after_cr,
                                            long long want, size_t *span) {
  return move_into<Avx512Scan, WideSink>(s, from, len, to, after_cr, want, span);
}
#endif

}  // namespace

// The stream's kernel picks the move.
long long crc16_stream_move_lines(Crc16Stream *s, const unsigned char *from, size_t len,
                                  unsigned char *to, bool after_cr, long long want,
                                  size_t *span) {
#if defined(__x86_64__)
  if (s->kernel == kCrc16Wide) return move_wide(s, from, len, to, after_cr, want, span);
  if (s->kernel == kCrc16Clmul) return move_clmul(s, from, len, to, after_cr, want, span);
#endif
  return move_into<ByteScan, TableSink>(s, from, len, to, after_cr, want, span);
}
