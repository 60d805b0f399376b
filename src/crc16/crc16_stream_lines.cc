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
#define CRC16_SSE2_LINES_TARGET __attribute__((target("sse2,popcnt,pclmul,ssse3"), flatten))
#define CRC16_WIDE_LINES_TARGET                                                            \
  __attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2,vpclmulqdq,pclmul,ssse3"), \
                 flatten))

// The scan of sixteen bytes a compare with the processor's count of bits,
// which comes with carry-less multiplication.
struct Sse2CountScan : Sse2Scan {
  __attribute__((target("popcnt"))) unsigned count(uint64_t bits) const {
    return static_cast<unsigned>(__builtin_popcountll(bits));
  }
};

// Four lanes of sixteen bytes, each in a register of its own.
struct Lanes {
  __m128i l0;
  __m128i l1;
  __m128i l2;
  __m128i l3;
};

// The lanes of the 64 bytes at p, taken as they lie.
CRC16_CLMUL_TARGET inline Lanes lanes_at(const unsigned char *p) {
  const __m128i *v = reinterpret_cast<const __m128i *>(p);
  return Lanes{_mm_loadu_si128(v), _mm_loadu_si128(v + 1), _mm_loadu_si128(v + 2),
               _mm_loadu_si128(v + 3)};
}

// Puts the lanes at p as they are.
CRC16_CLMUL_TARGET inline void put_lanes(unsigned char *p, const Lanes &x) {
  __m128i *v = reinterpret_cast<__m128i *>(p);
  _mm_storeu_si128(v, x.l0);
  _mm_storeu_si128(v + 1, x.l1);
  _mm_storeu_si128(v + 2, x.l2);
  _mm_storeu_si128(v + 3, x.l3);
}

// Two accumulators of four lanes in sixteen-byte registers: each chunk
// is stored with four moves and folded with four pairs of
// multiplications. The block begun is gathered in the stream's memory.
struct ClmulSink {
  Crc16Stream *s;
  unsigned char *to;
  __m128i by1024;
  Lanes older;
  Lanes newer;

  CRC16_CLMUL_TARGET ClmulSink(Crc16Stream *stream, unsigned char *into)
      : s(stream),
        to(into),
        by1024(constants(kBy1024High, kBy1024Low)),
        older(lanes_at(stream->older)),
        newer(lanes_at(stream->newer)) {}
  CRC16_CLMUL_TARGET void keep() {
    put_lanes(s->older, older);
    put_lanes(s->newer, newer);
  }
  CRC16_CLMUL_TARGET void fold_in(__m128i b0, __m128i b1, __m128i b2, __m128i b3) {
    Lanes moved{fold(older.l0, by1024, reverse_block(b0)), fold(older.l1, by1024, reverse_block(b1)),
                fold(older.l2, by1024, reverse_block(b2)), fold(older.l3, by1024, reverse_block(b3))};
    older = newer;
    newer = moved;
  }
  size_t first_chunk() const { return kLineChunk - s->pending_bytes; }
  CRC16_CLMUL_TARGET void whole(const Sse2Block &b, size_t at) {
    Lanes x{b.v[0], b.v[1], b.v[2], b.v[3]};
    put_lanes(to + at, x);
    fold_in(x.l0, x.l1, x.l2, x.l3);
  }
  CRC16_CLMUL_TARGET void part(const unsigned char *p, size_t at, size_t n) {
    memcpy(to + at, p, n);
    memcpy(s->pending + s->pending_bytes, p, n);
    s->pending_bytes += n;
    if (s->pending_bytes < kLineChunk) return;
    Lanes x = lanes_at(s->pending);
    fold_in(x.l0, x.l1, x.l2, x.l3);
    s->pending_bytes = 0;
  }
};

// Moves with the scan of sixteen bytes a compare and the carry-less folds.
CRC16_SSE2_LINES_TARGET long long move_clmul(Crc16Stream *s, const unsigned char *from,
                                             size_t len, unsigned char *to, bool after_cr,
                                             long long want, size_t *span) {
  return move_into<Sse2CountScan, ClmulSink>(s, from, len, to, after_cr, want, span);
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
