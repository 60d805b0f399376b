// Throughput of the scans that count the lines a move takes, over one
// buffer of node-list lines, each scan the processor has in turn, and of
// the moves into a CRC that scan, copy and fold in one pass.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "crc16_kernels.h"
#include "crc16_stream.h"
#include "file_lines.h"
#include "file_stream.h"
#include "listgen.h"

namespace {

// A buffer's worth of CR LF node-list lines.
std::string list_lines() {
  std::string text;
  Rng r{7};
  while (text.size() < kPlatFileBuffer) {
    text += ",";
    text += std::to_string(rng_below(&r, 9000));
    text += ",Some_Node_Name,Some_City,Some_Sysop,1-555-555-0100,9600,CM,XA,IBN\r\n";
  }
  text.resize(kPlatFileBuffer);
  return text;
}

// Counts every whole line of the buffer, or a command's worth (the
// argument) again and again across it, as the application does.
void BM_line_scan(benchmark::State &state) {
  PlatLineScan scan = static_cast<PlatLineScan>(state.range(0));
  if (scan > plat_best_line_scan()) {
    state.SkipWithError("this processor lacks the scan");
    return;
  }
  const long long want = state.range(1);
  const std::string text = list_lines();
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data());
  for (auto _ : state) {
    size_t at = 0;
    while (at < text.size()) {
      size_t span = 0;
      long long lines = plat_scan_lines(scan, p + at, text.size() - at, false, want, &span);
      if (lines == 0) break;
      at += span;
    }
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_line_scan)->ArgsProduct({{kScanBytes, kScanSse2, kScanAvx512}, {1, 12, 1LL << 40}});

// Moves every whole line of the buffer into another and into a CRC, or a
// command's worth (the argument) again and again, with each of the
// stream's kernels (the line scan held to the one that goes with it).
void BM_stream_move(benchmark::State &state) {
  Crc16Kernel kernel = static_cast<Crc16Kernel>(state.range(0));
  PlatLineScan scan = kernel == kCrc16Wide    ? kScanAvx512
                      : kernel == kCrc16Clmul ? kScanSse2
                                              : kScanBytes;
  if (kernel > crc16_best_kernel() || scan > plat_best_line_scan()) {
    state.SkipWithError("this processor lacks the kernel");
    return;
  }
  crc16_limit_kernel(kernel);
  plat_limit_line_scan(scan);
  const long long want = state.range(1);
  const std::string text = list_lines();
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data());
  std::vector<unsigned char> to(text.size());
  Crc16Stream crc;
  crc16_stream_start(&crc, 0);
  for (auto _ : state) {
    size_t at = 0;
    while (at < text.size()) {
      size_t span = 0;
      long long lines = crc16_stream_move_lines(&crc, p + at, text.size() - at, to.data() + at,
                                                false, want, &span);
      if (lines == 0) break;
      at += span;
    }
    benchmark::DoNotOptimize(crc16_stream_value(&crc));
  }
  crc16_limit_kernel(kCrc16Wide);
  plat_limit_line_scan(kScanAvx512);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_stream_move)->ArgsProduct({{kCrc16Table, kCrc16Clmul, kCrc16Wide}, {1, 12, 1LL << 40}});

}  // namespace
