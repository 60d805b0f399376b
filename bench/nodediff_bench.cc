// One nodediff application to a generated list of 1 to 16 MB, a week's
// changes, with the new list checked against the expected bytes once per
// size before it is timed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "config_info.h"
#include "nlnames.h"
#include "nodediff.h"
#include "text.h"
#include "weekly.h"

namespace {

namespace fs = std::filesystem;

// The files of one size: made once and removed when the program ends.
struct Week {
  std::string dir;
  std::string list;
  std::string diff;
  std::string expected;
  std::string made;  // the name the new list gets
  uint64_t list_bytes;
};

// The directories made so far, removed at exit.
std::map<long, Week> &weeks() {
  static std::map<long, Week> made;
  return made;
}

// Removes every directory that the benchmarks made.
void remove_weeks() {
  std::error_code ignored;
  for (auto &entry : weeks()) fs::remove_all(entry.second.dir, ignored);
}

// The list, diff and expected new list of mb megabytes, made on first use;
// null when they cannot be made.
const Week *week_of(long mb) {
  auto found = weeks().find(mb);
  if (found != weeks().end()) return &found->second;
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                        "/razozaz-bench.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return nullptr;
  if (weeks().empty()) std::atexit(remove_weeks);
  Week w;
  w.dir = pattern;
  w.list = w.dir + "/NODELIST.359";
  w.diff = w.dir + "/NODEDIFF.001";
  w.expected = w.dir + "/expected";
  WeekSpec spec{static_cast<uint64_t>(mb) << 20, 7, 359, 2026, 3};
  WeekStats stats{};
  bool written = write_week(spec, w.list.c_str(), w.diff.c_str(), w.expected.c_str(), &stats);
  weeks()[mb] = w;
  if (!written) return nullptr;
  Week &kept = weeks()[mb];
  kept.made = kept.dir + "/NODELIST." + std::to_string(stats.new_day);
  kept.list_bytes = stats.old_bytes;
  return &kept;
}

// The whole content of a file; empty when it cannot be read.
std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets the settings a run in dir would read from its razozaz.ini.
bool configure(const Week &w) {
  CI = ConfigInfo{};
  CI.FileTimeOut = 10;
  return copy_text(CI.TempDir, sizeof CI.TempDir, (w.dir + "/").c_str()) &&
         copy_text(CI.NNLName, sizeof CI.NNLName, "NODELIST");
}

// Applies the diff once with the console's output sent to /dev/null.
int apply_quietly(const Week &w) {
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, STDOUT_FILENO);
  close(null_fd);
  int result = nodediff(w.list.c_str(), w.diff.c_str());
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  return result;
}

// Times nodediff on a list of range(0) megabytes; reports bytes of the old
// list per second and the time per megabyte.
void BM_nodediff(benchmark::State &state) {
  const Week *w = week_of(static_cast<long>(state.range(0)));
  if (w == nullptr || !configure(*w)) {
    state.SkipWithError("cannot make the list and nodediff");
    return;
  }
  std::remove(w->made.c_str());
  if (apply_quietly(*w) != kDiffApplied || contents(w->made) != contents(w->expected)) {
    state.SkipWithError("the new list is not the expected one");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(w->made.c_str());
    state.ResumeTiming();
    if (apply_quietly(*w) != kDiffApplied) {
      state.SkipWithError("nodediff failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w->list_bytes));
  state.counters["per_MB"] = benchmark::Counter(
      static_cast<double>(w->list_bytes) / (1 << 20),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_nodediff)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
