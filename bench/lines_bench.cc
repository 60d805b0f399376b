// Throughput of the scans that count the lines a move takes, over one
// buffer of node-list lines, each scan the processor has in turn.
#include <benchmark/benchmark.h>

#include <string>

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
BENCHMARK(BM_line_scan)->ArgsProduct({{kScanBytes, kScanSse2, kScanAvx512}, {12, 1LL << 40}});

}  // namespace
