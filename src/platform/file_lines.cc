// Moving many whole lines between text streams at once, as raw bytes,
// where the text rules would give back the same bytes anyway.
#include "file_lines.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "file.h"
#include "file_stream.h"

namespace {

// Where the bytes of one 64-byte chunk that matter lie: bit k of lf is
// set when byte k + 1 is an LF; bit k of fault when byte k is a NUL, or
// is a CR and byte k + 1 no LF, or is no CR and byte k + 1 an LF. Bytes
// 0 to 64 are read.
struct ChunkMarks {
  uint64_t lf;
  uint64_t fault;
};

// Number of set bits, without the library call that a processor lacking
// a count instruction would need.
unsigned count_bits(uint64_t bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555);
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<unsigned>((bits * 0x0101010101010101) >> 56);
}

// Position, from 0, of the k-th set bit of bits (k from 1; bits has at
// least k set).
inline unsigned nth_bit(uint64_t bits, long long k) {
  for (long long i = 1; i < k; ++i) bits &= bits - 1;
  return static_cast<unsigned>(__builtin_ctzll(bits));
}

// The scan that runs everywhere: the marks byte by byte.
struct ByteScan {
  // Finds the marks of the chunk at p.
  static ChunkMarks marks(const unsigned char *p) {
    ChunkMarks m = {0, 0};
    for (int k = 0; k < 64; ++k) {
      bool lf_next = p[k + 1] == '\n';
      bool fault = p[k] == '\0' || (p[k] == '\r') != lf_next;
      m.lf |= static_cast<uint64_t>(lf_next) << k;
      m.fault |= static_cast<uint64_t>(fault) << k;
    }
    return m;
  }
  // Tells whether bytes 0 to 63 hold no fault, and counts the LFs at
  // bytes 1 to 64.
  static bool clean(const unsigned char *p, unsigned *lf_count) {
    ChunkMarks m = marks(p);
    *lf_count = count_bits(m.lf);
    return m.fault == 0;
  }
  static unsigned count(uint64_t bits) { return count_bits(bits); }
  static unsigned nth(uint64_t bits, long long k) { return nth_bit(bits, k); }
};

#if defined(__SSE2__)
// Sixteen bytes at a time, comparing each block with the block one byte
// further on.
struct Sse2Scan {
  static ChunkMarks marks(const unsigned char *p) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    ChunkMarks m = {0, 0};
    for (int k = 0; k < 64; k += 16) {
      __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k));
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k + 1));
      __m128i lf_next = _mm_cmpeq_epi8(next, lf);
      __m128i unpaired = _mm_xor_si128(_mm_cmpeq_epi8(here, cr), lf_next);
      __m128i fault = _mm_or_si128(unpaired, _mm_cmpeq_epi8(here, nul));
      m.lf |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lf_next))) << k;
      m.fault |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(fault))) << k;
    }
    return m;
  }
  // The test for most chunks, without making the masks.
  static bool clean(const unsigned char *p, unsigned *lf_count) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    __m128i faults = _mm_setzero_si128();
    __m128i lfs = _mm_setzero_si128();
    for (int k = 0; k < 64; k += 16) {
      __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k));
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k + 1));
      __m128i lf_next = _mm_cmpeq_epi8(next, lf);
      __m128i unpaired = _mm_xor_si128(_mm_cmpeq_epi8(here, cr), lf_next);
      faults = _mm_or_si128(faults, _mm_or_si128(unpaired, _mm_cmpeq_epi8(here, nul)));
      // Each LF is -1 in its byte, so subtracting counts it there.
      lfs = _mm_sub_epi8(lfs, lf_next);
    }
    __m128i sums = _mm_sad_epu8(lfs, nul);
    *lf_count = static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
    return _mm_movemask_epi8(faults) == 0;
  }
  static unsigned count(uint64_t bits) { return count_bits(bits); }
  static unsigned nth(uint64_t bits, long long k) { return nth_bit(bits, k); }
};
#endif

#if defined(__x86_64__)
#define PLAT_AVX512_TARGET __attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2")))

// All 64 bytes in one compare of each kind, the marks straight from the
// compares' masks.
struct Avx512Scan {
  PLAT_AVX512_TARGET static ChunkMarks marks(const unsigned char *p) {
    __m512i here = _mm512_loadu_si512(p);
    __m512i next = _mm512_loadu_si512(p + 1);
    __mmask64 lf_next = _mm512_cmpeq_epi8_mask(next, _mm512_set1_epi8('\n'));
    __mmask64 cr = _mm512_cmpeq_epi8_mask(here, _mm512_set1_epi8('\r'));
    __mmask64 nul = _mm512_testn_epi8_mask(here, here);
    return ChunkMarks{lf_next, (cr ^ lf_next) | nul};
  }
  PLAT_AVX512_TARGET static bool clean(const unsigned char *p, unsigned *lf_count) {
    ChunkMarks m = marks(p);
    *lf_count = count(m.lf);
    return m.fault == 0;
  }
  PLAT_AVX512_TARGET static unsigned count(uint64_t bits) {
    return static_cast<unsigned>(__builtin_popcountll(bits));
  }
  // Deposits a single bit at the k-th set bit's place.
  PLAT_AVX512_TARGET static unsigned nth(uint64_t bits, long long k) {
    return static_cast<unsigned>(__builtin_ctzll(_pdep_u64(uint64_t{1} << (k - 1), bits)));
  }
};
#endif

// Counts up to want lines from the start of p[0, len) that need no change
// and end within it; their bytes go into *span. Chunks are read with one
// byte more; while more than that remains and the lines go on, a chunk is
// only tested and counted. The chunk where they stop is looked at bit by
// bit; when it is the last, it and its byte after are copied padded with
// NULs, which end the lines as the end of the data does.
template <class Scan>
inline long long unchanged_lines(const unsigned char *p, size_t len, long long want,
                                 size_t *span) {
  *span = 0;
  // An LF at the very start has no CR before it in the span.
  if (len == 0 || p[0] == '\n') return 0;
  long long lines = 0;
  size_t last_lf_chunk = 0;
  size_t at = 0;
  for (;; at += 64) {
    unsigned count = 0;
    if (len - at <= 64 || !Scan::clean(p + at, &count) || lines + count >= want) break;
    lines += count;
    if (count != 0) last_lf_chunk = at;
  }
  unsigned char padded[65];
  const unsigned char *chunk = p + at;
  if (len - at <= 64) {
    memset(padded, 0, sizeof padded);
    memcpy(padded, chunk, len - at);
    chunk = padded;
  }
  ChunkMarks m = Scan::marks(chunk);
  uint64_t lf = m.lf;
  // Only the lines that end before the first fault are taken; an LF
  // right after it is that fault's own.
  if (m.fault != 0) lf &= (m.fault & (~m.fault + 1)) - 1;
  long long count = Scan::count(lf);
  if (lines + count >= want) {
    *span = at + Scan::nth(lf, want - lines) + 2;
    return want;
  }
  if (lf != 0) {
    *span = at + static_cast<size_t>(63 - __builtin_clzll(lf)) + 2;
  } else if (lines != 0) {
    // That chunk was whole and clean: its last LF ends the span.
    uint64_t before = Scan::marks(p + last_lf_chunk).lf;
    *span = last_lf_chunk + static_cast<size_t>(63 - __builtin_clzll(before)) + 2;
  }
  return lines + count;
}

using LineCounter = long long (*)(const unsigned char *, size_t, long long, size_t *);

#if defined(__x86_64__)
// The whole count compiled for AVX-512, so that its chunk tests are
// inlined as such instructions.
PLAT_AVX512_TARGET __attribute__((flatten)) long long unchanged_lines_avx512(
    const unsigned char *p, size_t len, long long want, size_t *span) {
  return unchanged_lines<Avx512Scan>(p, len, want, span);
}
#endif

// The count of the scan, or the byte scan where it is not built in.
LineCounter counter_of(PlatLineScan scan) {
#if defined(__x86_64__)
  if (scan == kScanAvx512) return unchanged_lines_avx512;
#endif
#if defined(__SSE2__)
  if (scan != kScanBytes) return unchanged_lines<Sse2Scan>;
#endif
  (void)scan;
  return unchanged_lines<ByteScan>;
}

// The limit a test set, or the best scan while none is set.
PlatLineScan scan_limit = kScanAvx512;

// Size of a disk page: writes that start and end on page boundaries
// cost the system less.
constexpr size_t kPage = 4096;

// Writes n raw bytes through out. Bytes that fit go into its buffer;
// otherwise the buffer is topped up to whole pages and written out, the
// whole pages of the rest go straight to disk and the tail is buffered,
// so that every write but the last stays on page boundaries. False when
// a write failed.
bool put_raw(PlatFile *out, const unsigned char *src, size_t n) {
  if (n > kPlatFileBuffer - out->fill) {
    size_t top = (kPage - out->fill % kPage) % kPage;
    memcpy(out->buffer + out->fill, src, top);
    out->fill += top;
    src += top;
    n -= top;
    if (!file_flush(out)) return false;
    size_t whole = n / kPage * kPage;
    size_t done = file_write_all(out, src, whole);
    out->base += static_cast<long long>(done);
    if (done != whole) return false;
    src += whole;
    n -= whole;
  }
  memcpy(out->buffer + out->fill, src, n);
  out->fill += n;
  return true;
}

}  // namespace

// Asks the processor once.
PlatLineScan plat_best_line_scan() {
#if defined(__x86_64__)
  static const PlatLineScan best =
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt") &&
              __builtin_cpu_supports("bmi2")
          ? kScanAvx512
          : kScanSse2;
  return best;
#elif defined(__SSE2__)
  return kScanSse2;
#else
  return kScanBytes;
#endif
}

// Sets the limit.
void plat_limit_line_scan(PlatLineScan scan) { scan_limit = scan; }

// The slower of the limit and what the processor has.
PlatLineScan plat_line_scan_in_use() {
  PlatLineScan best = plat_best_line_scan();
  return scan_limit < best ? scan_limit : best;
}

// Counts with the scan asked for.
long long plat_unchanged_lines(PlatLineScan scan, const unsigned char *p, size_t len,
                               long long want, size_t *span) {
  return counter_of(scan)(p, len, want, span);
}

// Takes the lines that need no change a buffer at a time, refilling the
// buffer when it was used up exactly; a line across its end is left over.
long long plat_copy_lines(PlatFile *in, PlatFile *out, long long n) {
  if (n <= 0 || !in->text) return 0;
  if (out != nullptr && (!out->text || out->appending)) return 0;
  if (!file_begin_reading(in)) return 0;
  if (out != nullptr && !file_begin_writing(out)) return -1;
  const LineCounter unchanged_lines = counter_of(plat_line_scan_in_use());
  long long moved = 0;
  while (moved < n) {
    if (in->start == in->fill && !file_refill(in)) break;
    const unsigned char *from = in->buffer + in->start;
    size_t span = 0;
    long long lines = unchanged_lines(from, in->fill - in->start, n - moved, &span);
    if (lines == 0) break;
    if (out != nullptr && !put_raw(out, from, span)) return -1;
    in->start += span;
    moved += lines;
  }
  return moved;
}
