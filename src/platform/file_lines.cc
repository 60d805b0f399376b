// Moving whole lines between text streams a buffer at a time, as the
// bytes they hold.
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

// The marks of one 64-byte chunk: bit k of lf is set when byte k is an
// LF, bit k of cr when it is a CR, bit k of end when it is a 0x1A.
struct ChunkMarks {
  uint64_t lf;
  uint64_t cr;
  uint64_t end;
};

// The scan that runs everywhere: the marks byte by byte.
struct ByteScan {
  static ChunkMarks marks(const unsigned char *p) {
    ChunkMarks m = {0, 0, 0};
    for (int k = 0; k < 64; ++k) {
      m.lf |= static_cast<uint64_t>(p[k] == '\n') << k;
      m.cr |= static_cast<uint64_t>(p[k] == '\r') << k;
      m.end |= static_cast<uint64_t>(p[k] == 0x1A) << k;
    }
    return m;
  }
  static unsigned count(uint64_t bits) { return count_bits(bits); }
  static unsigned nth(uint64_t bits, long long k) { return nth_bit(bits, k); }
};

#if defined(__SSE2__)
// Sixteen bytes a compare, the masks put together from four.
struct Sse2Scan {
  static uint64_t mask_of(__m128i bytes) {
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes)));
  }
  static ChunkMarks marks(const unsigned char *p) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i end = _mm_set1_epi8(0x1A);
    ChunkMarks m = {0, 0, 0};
    for (int k = 0; k < 64; k += 16) {
      __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k));
      m.lf |= mask_of(_mm_cmpeq_epi8(here, lf)) << k;
      m.cr |= mask_of(_mm_cmpeq_epi8(here, cr)) << k;
      m.end |= mask_of(_mm_cmpeq_epi8(here, end)) << k;
    }
    return m;
  }
  static unsigned count(uint64_t bits) { return count_bits(bits); }
  static unsigned nth(uint64_t bits, long long k) { return nth_bit(bits, k); }
};
#endif

#if defined(__x86_64__)
#define PLAT_AVX512_TARGET __attribute__((target("avx512f,avx512bw,popcnt,bmi,bmi2")))

// All 64 bytes in one compare of each kind.
struct Avx512Scan {
  PLAT_AVX512_TARGET static ChunkMarks marks(const unsigned char *p) {
    __m512i here = _mm512_loadu_si512(p);
    return ChunkMarks{_mm512_cmpeq_epi8_mask(here, _mm512_set1_epi8('\n')),
                      _mm512_cmpeq_epi8_mask(here, _mm512_set1_epi8('\r')),
                      _mm512_cmpeq_epi8_mask(here, _mm512_set1_epi8(0x1A))};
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

// Counts as plat_scan_lines does, a chunk of 64 bytes at a time; the last
// chunk, when short, is copied padded with NULs, which are no marks. A
// chunk with no LF lacking its CR, no 0x1A and fewer LFs than are still
// wanted is only counted; the chunk where the count stops is looked at
// bit by bit.
template <class Scan>
inline long long scan_lines(const unsigned char *p, size_t len, bool after_cr, long long want,
                            size_t *span) {
  long long lines = 0;
  uint64_t carry = after_cr ? 1 : 0;
  for (size_t at = 0; at < len; at += 64) {
    ChunkMarks m;
    if (len - at >= 64) {
      m = Scan::marks(p + at);
    } else {
      unsigned char padded[64];
      memset(padded, 0, sizeof padded);
      memcpy(padded, p + at, len - at);
      m = Scan::marks(padded);
    }
    uint64_t stop = (m.lf & ~((m.cr << 1) | carry)) | m.end;
    unsigned count = Scan::count(m.lf);
    if (stop == 0 && lines + count < want) {
      lines += count;
      carry = m.cr >> 63;
      continue;
    }
    // Only the LFs before the first stop count here.
    uint64_t lf = stop == 0 ? m.lf : m.lf & ((stop & (~stop + 1)) - 1);
    long long counted = Scan::count(lf);
    if (lines + counted >= want) {
      *span = at + Scan::nth(lf, want - lines) + 1;
      return want;
    }
    *span = at + static_cast<size_t>(__builtin_ctzll(stop));
    return lines + counted;
  }
  *span = len;
  return lines;
}

using LineCounter = long long (*)(const unsigned char *, size_t, bool, long long, size_t *);

#if defined(__x86_64__)
// The whole count compiled for AVX-512, so that its chunk tests are
// inlined as such instructions.
PLAT_AVX512_TARGET __attribute__((flatten)) long long scan_lines_avx512(
    const unsigned char *p, size_t len, bool after_cr, long long want, size_t *span) {
  return scan_lines<Avx512Scan>(p, len, after_cr, want, span);
}
#endif

// The count of the scan, or the byte scan where it is not built in.
LineCounter counter_of(PlatLineScan scan) {
#if defined(__x86_64__)
  if (scan == kScanAvx512) return scan_lines_avx512;
#endif
#if defined(__SSE2__)
  if (scan != kScanBytes) return scan_lines<Sse2Scan>;
#endif
  (void)scan;
  return scan_lines<ByteScan>;
}

// The limit a test set, or the best scan while none is set.
PlatLineScan scan_limit = kScanAvx512;

// Writes n raw bytes through out. Bytes that fit go into its buffer;
// otherwise the buffer is filled, written out, the whole buffers' worth
// of the rest go straight to disk and the tail is buffered. Every write
// but the last thus has the buffer's length and starts on a multiple of
// it, where the system adds whole pages to its cache at the least cost.
// False when a write failed.
bool put_raw(PlatFile *out, const unsigned char *src, size_t n) {
  size_t room = kPlatFileBuffer - out->fill;
  if (n >= room) {
    memcpy(out->buffer + out->fill, src, room);
    out->fill = kPlatFileBuffer;
    src += room;
    n -= room;
    if (!file_flush(out)) return false;
    size_t whole = n / kPlatFileBuffer * kPlatFileBuffer;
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
long long plat_scan_lines(PlatLineScan scan, const unsigned char *p, size_t len, bool after_cr,
                          long long want, size_t *span) {
  return counter_of(scan)(p, len, after_cr, want, span);
}

// Takes the lines a buffer at a time: the bytes up to the count's end, an
// LF without CR, a 0x1A or the buffer's end go across raw; such an LF goes
// out as CR LF, a 0x1A ends the text, and a line across the buffer's end
// goes on in the next. The scan is the buffer's only search for a 0x1A;
// what it has not reached is searched when another reader comes.
long long plat_move_lines(PlatFile *in, PlatFile *out, long long n) {
  if (!in->text || (out != nullptr && (!out->text || out->appending))) return -1;
  if (n <= 0 || !file_begin_reading_unsearched(in)) return 0;
  if (out != nullptr && !file_begin_writing(out)) return -1;
  static const unsigned char kCrLf[] = {'\r', '\n'};
  const LineCounter scan_lines = counter_of(plat_line_scan_in_use());
  long long moved = 0;
  bool after_cr = false;  // the last byte taken, within a line, was a CR
  bool in_line = false;   // bytes of a line not yet ended were taken
  while (moved < n) {
    if (in->start == in->fill && !file_refill_unsearched(in)) break;
    const unsigned char *from = in->buffer + in->start;
    size_t len = in->fill - in->start;
    size_t span = 0;
    moved += scan_lines(from, len, after_cr, n - moved, &span);
    if (out != nullptr && !put_raw(out, from, span)) return -1;
    in->start += span;
    if (in->searched < in->start) in->searched = in->start;
    if (moved == n) break;
    if (span < len && from[span] == 0x1A) {
      in->fill = in->start;
      in->searched = in->start;
      in->end_mark = true;
      if (span > 0) in_line = from[span - 1] != '\n';
    } else if (span < len) {
      // The count stopped at an LF without its CR.
      if (out != nullptr && !put_raw(out, kCrLf, sizeof kCrLf)) return -1;
      ++in->start;
      ++moved;
      after_cr = false;
      in_line = false;
    } else {
      after_cr = from[len - 1] == '\r';
      in_line = from[len - 1] != '\n';
    }
  }
  // A last line without LF is a line too.
  if (moved < n && in_line) ++moved;
  return moved;
}
