// One nodediff application to a generated list of 1 to 16 MB with a
// week's changes; the new list is checked against the expected bytes once
// per size before it is timed.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "nodediff.h"
#include "week_files.h"

namespace {

// Applies the diff once, quietly.
int apply_quietly(const ConfigInfo &settings, const WeekFiles &w) {
  int saved = begin_quiet();
  int result = nodediff(settings, w.list.c_str(), w.diff.c_str());
  end_quiet(saved);
  return result;
}

// Times nodediff on a list of range(0) megabytes; reports bytes of the old
// list per second and the time per megabyte.
void BM_nodediff(benchmark::State &state) {
  const WeekFiles *w = week_files(static_cast<long>(state.range(0)));
  ConfigInfo settings;
  if (w == nullptr || !configure_for(*w, &settings)) {
    state.SkipWithError("cannot make the list and nodediff");
    return;
  }
  std::remove(w->made.c_str());
  if (apply_quietly(settings, *w) != kDiffApplied ||
      file_contents(w->made) != file_contents(w->expected)) {
    state.SkipWithError("the new list is not the expected one");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(w->made.c_str());
    state.ResumeTiming();
    if (apply_quietly(settings, *w) != kDiffApplied) {
      state.SkipWithError("nodediff failed");
      break;
    }
  }
  report_list_bytes(state, w->list_bytes);
}
BENCHMARK(BM_nodediff)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
