// The scans that find the lines a move takes, 64 bytes of text a chunk,
// one for each kind of processor, and the count they make: what
// plat_scan_lines counts, with every chunk the count takes handed on to a
// sink that copies it, or copies it and takes its CRC, in the same pass.
// All inline, so that a move and its sink compile into one loop; a move
// built for a processor's scan carries that scan's target and flatten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The length of a chunk: 64 bytes, one bit of a mask each.
constexpr size_t kLineChunk = 64;

// The marks of one chunk: bit k of lf is set when byte k is an LF, bit k
// of cr when it is a CR, bit k of end when it is a 0x1A.
struct ChunkMarks {
  uint64_t lf;
  uint64_t cr;
  uint64_t end;
};

// Number of set bits, without the library call that a processor lacking
// a count instruction would need.
inline unsigned line_count_bits(uint64_t bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555);
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<unsigned>((bits * 0x0101010101010101) >> 56);
}

// Position, from 0, of the k-th set bit of bits (k from 1; bits has at
// least k set).
inline unsigned line_nth_bit(uint64_t bits, long long k) {
  for (long long i = 1; i < k; ++i) bits &= bits - 1;
  return static_cast<unsigned>(__builtin_ctzll(bits));
}

// The eight bytes at p as a word, p[0] in its lowest byte, whatever the
// processor's byte order.
inline uint64_t line_word(const unsigned char *p) {
  uint64_t w;
  memcpy(&w, p, sizeof w);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

// The top bit of each byte of w that equals the byte repeated in c; no
// other bit. No sum carries from one byte into the next.
inline uint64_t line_bytes_equal(uint64_t w, uint64_t c) {
  const uint64_t low7 = 0x7F7F7F7F7F7F7F7F;
  uint64_t t = w ^ c;
  return ~(((t & low7) + low7) | t | low7);
}

// The top bits of the eight bytes of x gathered, byte k's to bit k: each
// lands in the top byte of the product, on a place of its own.
inline uint64_t line_gather(uint64_t x) { return ((x >> 7) * 0x0102040810204080) >> 56; }

// The scan that runs everywhere: the marks of eight bytes a word, by
// arithmetic on the word. A chunk is the address of its bytes.
struct ByteScan {
  using Block = const unsigned char *;
  void load(const unsigned char *p, Block *b) const { *b = p; }
  // The first n bytes at p, padded with NULs (no marks) in pad.
  void load_part(const unsigned char *p, size_t n, unsigned char *pad, Block *b) const {
    memset(pad, 0, kLineChunk);
    memcpy(pad, p, n);
    *b = pad;
  }
  ChunkMarks marks(const Block &b) const {
    const uint64_t every = 0x0101010101010101;
    ChunkMarks m = {0, 0, 0};
    for (unsigned k = 0; k < kLineChunk; k += 8) {
      uint64_t w = line_word(b + k);
      m.lf |= line_gather(line_bytes_equal(w, every * '\n')) << k;
      m.cr |= line_gather(line_bytes_equal(w, every * '\r')) << k;
      m.end |= line_gather(line_bytes_equal(w, every * 0x1A)) << k;
    }
    return m;
  }
  void store(unsigned char *to, const Block &b) const { memcpy(to, b, kLineChunk); }
  unsigned count(uint64_t bits) const { return line_count_bits(bits); }
  unsigned nth(uint64_t bits, long long k) const { return line_nth_bit(bits, k); }
  // As line_stops, for a whole chunk at p whose byte before, p[-1], is
  // readable.
  uint64_t stops_after(const Block &b, const unsigned char *p, uint64_t *lf) const;
};

// The LFs of the chunk b and where the count must stop in it: at an LF
// without a CR right before it (before the chunk stands a CR when carry
// is 1) and at a 0x1A.
template <class Scan>
inline uint64_t line_stops(const Scan &scan, const typename Scan::Block &b, uint64_t carry,
                           uint64_t *lf) {
  ChunkMarks m = scan.marks(b);
  *lf = m.lf;
  return (m.lf & ~((m.cr << 1) | carry)) | m.end;
}

// The CR before comes from p[-1].
inline uint64_t ByteScan::stops_after(const Block &b, const unsigned char *p,
                                      uint64_t *lf) const {
  return line_stops(*this, b, p[-1] == '\r' ? 1 : 0, lf);
}

#if defined(__SSE2__)
// Sixteen bytes a compare, the masks put together from four.
struct Sse2Block {
  __m128i v[4];
};

struct Sse2Scan {
  using Block = Sse2Block;
  __m128i lf = _mm_set1_epi8('\n');
  __m128i cr = _mm_set1_epi8('\r');
  __m128i end = _mm_set1_epi8(0x1A);

  void load(const unsigned char *p, Block *b) const {
    for (int k = 0; k < 4; ++k) {
      b->v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
    }
  }
  void load_part(const unsigned char *p, size_t n, unsigned char *pad, Block *b) const {
    memset(pad, 0, kLineChunk);
    memcpy(pad, p, n);
    load(pad, b);
  }
  static uint64_t mask_of(__m128i bytes) {
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes)));
  }
  ChunkMarks marks(const Block &b) const {
    ChunkMarks m = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      m.lf |= mask_of(_mm_cmpeq_epi8(b.v[k], lf)) << (16 * k);
      m.cr |= mask_of(_mm_cmpeq_epi8(b.v[k], cr)) << (16 * k);
      m.end |= mask_of(_mm_cmpeq_epi8(b.v[k], end)) << (16 * k);
    }
    return m;
  }
  void store(unsigned char *to, const Block &b) const {
    for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16 * k), b.v[k]);
  }
  unsigned count(uint64_t bits) const { return line_count_bits(bits); }
  unsigned nth(uint64_t bits, long long k) const { return line_nth_bit(bits, k); }
  // As line_stops, for a whole chunk at p whose byte before, p[-1], is
  // readable: a CR before each LF is compared in the bytes one back, so
  // only a chunk that holds a stop has its CRs and 0x1As put into masks.
  uint64_t stops_after(const Block &b, const unsigned char *p, uint64_t *lf_out) const {
    __m128i any = _mm_setzero_si128();
    uint64_t lfs = 0;
    for (int k = 0; k < 4; ++k) {
      __m128i is_lf = _mm_cmpeq_epi8(b.v[k], lf);
      __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p - 1 + 16 * k));
      __m128i bare = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), is_lf);
      any = _mm_or_si128(any, _mm_or_si128(bare, _mm_cmpeq_epi8(b.v[k], end)));
      lfs |= mask_of(is_lf) << (16 * k);
    }
    *lf_out = lfs;
    if (_mm_movemask_epi8(any) == 0) return 0;
    return line_stops(*this, b, p[-1] == '\r' ? 1 : 0, lf_out);
  }
};
#endif

#if defined(__x86_64__)
#define PLAT_AVX512_TARGET __attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2")))

// The mask of the first n bytes of a chunk (n up to 64).
inline uint64_t line_first_bytes(size_t n) {
  return n >= kLineChunk ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

// All 64 bytes in one compare of each kind; a part is loaded under a mask,
// which reads no byte past it.
struct Avx512Scan {
  using Block = __m512i;
  __m512i lf;
  __m512i cr;
  __m512i end;

  PLAT_AVX512_TARGET Avx512Scan()
      : lf(_mm512_set1_epi8('\n')), cr(_mm512_set1_epi8('\r')), end(_mm512_set1_epi8(0x1A)) {}
  PLAT_AVX512_TARGET void load(const unsigned char *p, Block *b) const {
    *b = _mm512_loadu_si512(p);
  }
  PLAT_AVX512_TARGET void load_part(const unsigned char *p, size_t n, unsigned char *,
                                    Block *b) const {
    *b = _mm512_maskz_loadu_epi8(line_first_bytes(n), p);
  }
  PLAT_AVX512_TARGET ChunkMarks marks(const Block &b) const {
    return ChunkMarks{_mm512_cmpeq_epi8_mask(b, lf), _mm512_cmpeq_epi8_mask(b, cr),
                      _mm512_cmpeq_epi8_mask(b, end)};
  }
  PLAT_AVX512_TARGET void store(unsigned char *to, const Block &b) const {
    _mm512_storeu_si512(to, b);
  }
  // As line_stops, for a whole chunk at p whose byte before, p[-1], is
  // readable: a CR before each LF is compared in the bytes one back under
  // the LFs' mask, so the marks stay in mask registers up to the test.
  PLAT_AVX512_TARGET uint64_t stops_after(const Block &b, const unsigned char *p,
                                          uint64_t *lf_out) const {
    __mmask64 lfs = _mm512_cmpeq_epi8_mask(b, lf);
    __mmask64 bare = _mm512_mask_cmpneq_epi8_mask(lfs, _mm512_loadu_si512(p - 1), cr);
    *lf_out = _cvtmask64_u64(lfs);
    return _cvtmask64_u64(_kor_mask64(bare, _mm512_cmpeq_epi8_mask(b, end)));
  }
  PLAT_AVX512_TARGET unsigned count(uint64_t bits) const {
    return static_cast<unsigned>(__builtin_popcountll(bits));
  }
  // Deposits a single bit at the k-th set bit's place.
  PLAT_AVX512_TARGET unsigned nth(uint64_t bits, long long k) const {
    return static_cast<unsigned>(__builtin_ctzll(_pdep_u64(uint64_t{1} << (k - 1), bits)));
  }
};
#endif

// Ends a count in the chunk of n bytes at p, offset at, whose LFs are lf
// and whose stops are stop, with lines counted before it: hands sink the
// bytes taken of it, sets *span and returns the lines.
template <class Scan, class Sink>
inline long long end_in_chunk(const Scan &scan, Sink &sink, const unsigned char *p, size_t at,
                              size_t n, uint64_t lf, uint64_t stop, long long lines,
                              long long want, size_t *span) {
  // Only the LFs before the first stop count here.
  if (stop != 0) lf &= (stop & (~stop + 1)) - 1;
  long long counted = scan.count(lf);
  size_t taken = 0;
  if (lines + counted >= want) {
    taken = scan.nth(lf, want - lines) + 1;
    lines = want;
  } else {
    taken = stop != 0 ? static_cast<size_t>(__builtin_ctzll(stop)) : n;
    lines += counted;
  }
  if (taken > 0) sink.part(p, at, taken);
  *span = at + taken;
  return lines;
}

// Counts, with scan, up to want (1 or more) LFs from the start of p[0,
// len) as plat_scan_lines does, and hands sink each chunk it takes, in
// order: whole(block, at) for 64 bytes at offset at taken whole, part(p +
// at, at, n) for the first n bytes of a chunk. The first chunk is
// sink.first_chunk() bytes long (1 to 64), so that the later ones fall
// where the sink wants them; a shorter chunk, that one or the last, is
// looked at padded. A chunk with no LF lacking its CR, no 0x1A and fewer
// LFs than are still wanted is only counted; the chunk where the count
// stops is looked at bit by bit.
template <class Scan, class Sink>
inline long long take_lines(const Scan &scan, Sink &sink, const unsigned char *p, size_t len,
                            bool after_cr, long long want, size_t *span) {
  unsigned char pad[kLineChunk];
  typename Scan::Block b;
  uint64_t lf = 0;
  long long lines = 0;
  size_t at = 0;
  if (len == 0) {
    *span = 0;
    return 0;
  }
  // The first chunk, after the CR of the bytes before or not.
  size_t n = sink.first_chunk();
  if (n > len) n = len;
  if (n == kLineChunk) {
    scan.load(p, &b);
  } else {
    scan.load_part(p, n, pad, &b);
  }
  uint64_t stop = line_stops(scan, b, after_cr ? 1 : 0, &lf);
  unsigned count = scan.count(lf);
  if (stop != 0 || count >= want) return end_in_chunk(scan, sink, p, 0, n, lf, stop, 0, want, span);
  if (n == kLineChunk) {
    sink.whole(b, 0);
  } else {
    sink.part(p, 0, n);
  }
  lines = count;
  at = n;
  // The whole chunks, the byte before each read where it lies; two at a
  // time with one test while neither ends the count, then one by one.
  while (len - at >= 2 * kLineChunk) {
    typename Scan::Block next;
    uint64_t next_lf = 0;
    scan.load(p + at, &b);
    scan.load(p + at + kLineChunk, &next);
    stop = scan.stops_after(b, p + at, &lf);
    uint64_t next_stop = scan.stops_after(next, p + at + kLineChunk, &next_lf);
    count = scan.count(lf) + scan.count(next_lf);
    if ((stop | next_stop) != 0 || lines + count >= want) break;
    sink.whole(b, at);
    sink.whole(next, at + kLineChunk);
    lines += count;
    at += 2 * kLineChunk;
  }
  while (len - at >= kLineChunk) {
    scan.load(p + at, &b);
    stop = scan.stops_after(b, p + at, &lf);
    count = scan.count(lf);
    if (stop != 0 || lines + count >= want) {
      return end_in_chunk(scan, sink, p + at, at, kLineChunk, lf, stop, lines, want, span);
    }
    sink.whole(b, at);
    lines += count;
    at += kLineChunk;
  }
  // The last bytes, fewer than a chunk.
  if (at < len) {
    n = len - at;
    scan.load_part(p + at, n, pad, &b);
    stop = line_stops(scan, b, p[at - 1] == '\r' ? 1 : 0, &lf);
    return end_in_chunk(scan, sink, p + at, at, n, lf, stop, lines, want, span);
  }
  *span = len;
  return lines;
}

// The sink of a count that only skips lines.
struct SkipSink {
  size_t first_chunk() const { return kLineChunk; }
  template <class Block>
  void whole(const Block &, size_t) {}
  void part(const unsigned char *, size_t, size_t) {}
};

// The sink that copies what the count takes to to; its chunks fall on
// 64-byte boundaries of to after the first.
template <class Scan>
struct CopySink {
  const Scan &scan;
  unsigned char *to;
  size_t first_chunk() const {
    return kLineChunk - reinterpret_cast<uintptr_t>(to) % kLineChunk;
  }
  void whole(const typename Scan::Block &b, size_t at) { scan.store(to + at, b); }
  void part(const unsigned char *p, size_t at, size_t n) { memcpy(to + at, p, n); }
};
