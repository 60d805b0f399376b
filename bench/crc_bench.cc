// Throughput of the CRC-16 routines over node-list text, beside the plain
// one-lookup-per-byte loop that the table allows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crc16.h"
#include "crc16_kernels.h"
#include "listgen.h"

namespace {

// Node-list-like bytes: the CRC's speed does not depend on them, but the
// benchmark should not look like it is measuring zeros.
std::vector<unsigned char> sample(size_t n) {
  std::vector<unsigned char> bytes(n);
  Rng r{42};
  for (unsigned char &b : bytes) b = static_cast<unsigned char>(' ' + rng_below(&r, 95));
  return bytes;
}

// The register after n bytes, one table lookup per byte.
uint16_t bytewise(uint16_t crc, const unsigned char *p, size_t n) {
  for (size_t i = 0; i < n; ++i) crc = static_cast<uint16_t>((crc << 8) ^ crctab[(crc >> 8) ^ p[i]]);
  return crc;
}

// updcrc over blocks of the given size, as the check of a new list feeds it.
void BM_updcrc(benchmark::State &state) {
  std::vector<unsigned char> bytes = sample(static_cast<size_t>(state.range(0)));
  uint16_t crc = 0;
  for (auto _ : state) {
    crc = updcrc(crc, bytes.data(), static_cast<uint16_t>(bytes.size()));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_updcrc)->Arg(80)->Arg(4096)->Arg(65535);

// crc16_update over blocks of any size.
void BM_crc16_update(benchmark::State &state) {
  std::vector<unsigned char> bytes = sample(static_cast<size_t>(state.range(0)));
  uint16_t crc = 0;
  for (auto _ : state) {
    crc = crc16_update(crc, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_crc16_update)->Arg(80)->Arg(4096)->Arg(1 << 20);

// crc16_update over 1 MB blocks held to each kernel in turn, from the
// portable tables up; a kernel this processor lacks is skipped.
void BM_crc16_kernel(benchmark::State &state) {
  Crc16Kernel kernel = static_cast<Crc16Kernel>(state.range(0));
  if (kernel > crc16_best_kernel()) {
    state.SkipWithError("this processor lacks the kernel");
    return;
  }
  crc16_limit_kernel(kernel);
  std::vector<unsigned char> bytes = sample(size_t{1} << 20);
  uint16_t crc = 0;
  for (auto _ : state) {
    crc = crc16_update(crc, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(crc);
  }
  crc16_limit_kernel(kCrc16Wide);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_crc16_kernel)->DenseRange(kCrc16Table, kCrc16Wide);

// The one-lookup-per-byte loop, the measure the others are read against;
// it also checks that updcrc gives its result.
void BM_crc_bytewise(benchmark::State &state) {
  std::vector<unsigned char> bytes = sample(static_cast<size_t>(state.range(0)));
  if (bytewise(0, bytes.data(), bytes.size()) !=
      updcrc(0, bytes.data(), static_cast<uint16_t>(bytes.size()))) {
    state.SkipWithError("updcrc differs from the byte-at-a-time CRC");
    return;
  }
  uint16_t crc = 0;
  for (auto _ : state) {
    crc = bytewise(crc, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_crc_bytewise)->Arg(4096);

}  // namespace
