// Moving whole lines between text streams a buffer at a time, as the
// bytes they hold.
#include "file_lines.h"

#include "file.h"
#include "file_stream.h"
#include "line_scan.h"

namespace {

using LineCounter = long long (*)(const unsigned char *, size_t, bool, long long, size_t *);
using LineCopier = long long (*)(const unsigned char *, size_t, unsigned char *, bool, long long,
                                 size_t *);

// Counts with Scan, taking nothing.
template <class Scan>
long long count_lines(const unsigned char *p, size_t len, bool after_cr, long long want,
                      size_t *span) {
  Scan scan;
  SkipSink sink;
  return take_lines(scan, sink, p, len, after_cr, want, span);
}

// Counts with Scan, copying the bytes counted to to in the same pass.
template <class Scan>
long long copy_lines(const unsigned char *p, size_t len, unsigned char *to, bool after_cr,
                     long long want, size_t *span) {
  Scan scan;
  CopySink<Scan> sink{scan, to};
  return take_lines(scan, sink, p, len, after_cr, want, span);
}

#if defined(__x86_64__)
// The count and the copy compiled for AVX-512, so that their chunk tests
// are inlined as such instructions.
PLAT_AVX512_TARGET __attribute__((flatten)) long long count_lines_avx512(
    const unsigned char *p, size_t len, bool after_cr, long long want, size_t *span) {
  return count_lines<Avx512Scan>(p, len, after_cr, want, span);
}

PLAT_AVX512_TARGET __attribute__((flatten)) long long copy_lines_avx512(
    const unsigned char *p, size_t len, unsigned char *to, bool after_cr, long long want,
    size_t *span) {
  return copy_lines<Avx512Scan>(p, len, to, after_cr, want, span);
}
#endif

// The count of the scan, or the byte scan's where it is not built in.
LineCounter counter_of(PlatLineScan scan) {
#if defined(__x86_64__)
  if (scan == kScanAvx512) return count_lines_avx512;
#endif
#if defined(__SSE2__)
  if (scan != kScanBytes) return count_lines<Sse2Scan>;
#endif
  (void)scan;
  return count_lines<ByteScan>;
}

// The copy of the scan, or the byte scan's where it is not built in.
LineCopier copier_of(PlatLineScan scan) {
#if defined(__x86_64__)
  if (scan == kScanAvx512) return copy_lines_avx512;
#endif
#if defined(__SSE2__)
  if (scan != kScanBytes) return copy_lines<Sse2Scan>;
#endif
  (void)scan;
  return copy_lines<ByteScan>;
}

// The limit a test set, or the best scan while none is set.
PlatLineScan scan_limit = kScanAvx512;

// Counts up to want lines of from[0, len) into out's buffer, which has
// room for len bytes: the watch moves them where it would take them
// itself, else they are copied and shown to it. The buffer holds the
// bytes counted after.
long long put_lines(PlatFile *out, LineCopier copy, const unsigned char *from, size_t len,
                    bool after_cr, long long want, size_t *span) {
  unsigned char *to = out->buffer + out->fill;
  PlatWriteWatch *watch = out->watch;
  long long lines = 0;
  if (watch != nullptr && watch->move != nullptr) {
    lines = watch->move(watch->context, from, len, to, after_cr, want, span);
  } else {
    lines = copy(from, len, to, after_cr, want, span);
    if (watch != nullptr && *span > 0) watch->seen(watch->context, to, *span);
  }
  out->fill += *span;
  return lines;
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
// LF without CR, a 0x1A or the end of what the buffers hold go across in
// one pass that scans and copies them (and lets the output's watch take
// them); such an LF goes out as CR LF, a 0x1A ends the text, and a line
// across a buffer's end goes on in the next. The output's buffer is
// written out only when full, so every write but the last is a whole
// buffer on a multiple of its length, where the system adds whole pages
// to its cache at the least cost. The scan is the buffer's only search for
// a 0x1A; what it has not reached is searched when another reader comes.
long long plat_move_lines(PlatFile *in, PlatFile *out, long long n) {
  if (!in->text || (out != nullptr && (!out->text || out->appending))) return -1;
  // Streams that go on reading and writing, as they do from one command
  // of a script to the next, need no change of state.
  if (n <= 0) return 0;
  if (in->use != kBufferReading && !file_begin_reading_unsearched(in)) return 0;
  bool writing = out == nullptr || (out->use == kBufferWriting && !out->write_failed);
  if (!writing && !file_begin_writing(out)) return -1;
  static const unsigned char kCrLf[] = {'\r', '\n'};
  const PlatLineScan scan = plat_line_scan_in_use();
  const LineCounter count = out == nullptr ? counter_of(scan) : nullptr;
  const LineCopier copy = out != nullptr ? copier_of(scan) : nullptr;
  long long moved = 0;
  bool after_cr = false;  // the last byte taken, within a line, was a CR
  bool in_line = false;   // bytes of a line not yet ended were taken
  while (moved < n) {
    if (in->start == in->fill && !file_refill_unsearched(in)) break;
    if (out != nullptr && out->fill == kPlatFileBuffer && !file_flush(out)) return -1;
    const unsigned char *from = in->buffer + in->start;
    size_t len = in->fill - in->start;
    if (out != nullptr && len > kPlatFileBuffer - out->fill) len = kPlatFileBuffer - out->fill;
    size_t span = 0;
    if (out == nullptr) {
      moved += count(from, len, after_cr, n - moved, &span);
    } else {
      moved += put_lines(out, copy, from, len, after_cr, n - moved, &span);
    }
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
      if (out != nullptr && !file_put(out, kCrLf, sizeof kCrLf)) return -1;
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
