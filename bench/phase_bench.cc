// Where the time of one nodediff application goes: the edit pass as the
// application runs it (space reserved, the CRC taken in the pass that
// copies the lines into the output), the same lines moved without the diff's commands, the lines only
// read, and the floor that plain block copying sets, each over the same
// 16 MB week. The edit pass less the move is what the commands cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "body_crc.h"
#include "config_info.h"
#include "console.h"
#include "diff_script.h"
#include "file.h"
#include "line_read.h"
#include "week_files.h"

namespace {

constexpr long kPhaseMb = 16;

// The week, with the settings set; null (and the benchmark skipped) when
// it cannot be made.
const WeekFiles *phase_week(benchmark::State &state) {
  const WeekFiles *w = week_files(kPhaseMb);
  ConfigInfo settings;
  if (w == nullptr || !configure_for(*w, &settings)) {
    state.SkipWithError("cannot make the list and nodediff");
    return nullptr;
  }
  return w;
}

// Removes the output of the last iteration outside the timing: a run of
// the utility writes a new file, it does not truncate an old one.
void remove_paused(benchmark::State &state, const std::string &path) {
  state.PauseTiming();
  std::remove(path.c_str());
  state.ResumeTiming();
}

// The edit: both first lines read, the list rewound, space reserved, the
// script run into a text file watched for its CRC, the three files
// closed; as nodediff does it.
void BM_edit_pass(benchmark::State &state) {
  const WeekFiles *w = phase_week(state);
  if (w == nullptr) return;
  std::string out = w->dir + "/edit.tmp";
  for (auto _ : state) {
    remove_paused(state, out);
    PlatFile *nl = plat_open(w->list.c_str(), "rt");
    PlatFile *nd = plat_open(w->diff.c_str(), "rt");
    PlatFile *nnl = plat_open(out.c_str(), "wt");
    char line[kFirstLineBuffer];
    size_t length = 0;
    read_first_line(nl, line, &length);
    read_first_line(nd, line, &length);
    plat_rewind(nl);
    plat_reserve(nnl, plat_size(nl) + plat_size(nd));
    BodyCrc body;
    body_crc_watch(&body, nnl);
    int saved = begin_quiet();
    PlatProgress progress;
    plat_progress_begin(&progress);
    ScriptEnd end = apply_script(nl, nd, nnl, plat_size(nl), &progress);
    if (end == kScriptDone && plat_text_end_marked(nl)) {
      body_crc_text_ends(&body, plat_tell(nnl));
      plat_write(nnl, "\x1A", 1);
    }
    plat_progress_end(&progress);
    end_quiet(saved);
    plat_close(nl);
    plat_close(nd);
    if (plat_close(nnl) != 0 || end != kScriptDone) {
      state.SkipWithError("the edit failed");
      break;
    }
  }
  if (file_contents(out) != file_contents(w->expected))
    state.SkipWithError("the edit did not give the expected list");
  std::remove(out.c_str());
  report_list_bytes(state, w->list_bytes);
}
BENCHMARK(BM_edit_pass)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the list as the "C" commands do, line by line, writing nothing.
void BM_read_lines(benchmark::State &state) {
  const WeekFiles *w = phase_week(state);
  if (w == nullptr) return;
  for (auto _ : state) {
    PlatFile *nl = plat_open(w->list.c_str(), "rt");
    long long lines = 0;
    lines = plat_move_lines(nl, nullptr, 1LL << 40);
    plat_close(nl);
    benchmark::DoNotOptimize(lines);
  }
  report_list_bytes(state, w->list_bytes);
}
BENCHMARK(BM_read_lines)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every line of the list moved into a text file watched for its CRC,
// with no command between them: the edit pass without the diff.
void BM_move_lines(benchmark::State &state) {
  const WeekFiles *w = phase_week(state);
  if (w == nullptr) return;
  std::string out = w->dir + "/move.tmp";
  for (auto _ : state) {
    remove_paused(state, out);
    PlatFile *nl = plat_open(w->list.c_str(), "rt");
    PlatFile *nnl = plat_open(out.c_str(), "wt");
    plat_reserve(nnl, plat_size(nl));
    BodyCrc body;
    body_crc_watch(&body, nnl);
    long long moved = plat_move_lines(nl, nnl, 1LL << 40);
    plat_close(nl);
    if (plat_close(nnl) != 0 || moved < 0) {
      state.SkipWithError("the move failed");
      break;
    }
  }
  std::remove(out.c_str());
  report_list_bytes(state, w->list_bytes);
}
BENCHMARK(BM_move_lines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the list copied with read and write in 64 KB blocks, the
// way a plain copy moves bytes in user space.
void BM_block_copy(benchmark::State &state) {
  const WeekFiles *w = phase_week(state);
  if (w == nullptr) return;
  std::string out = w->dir + "/copy.tmp";
  std::vector<char> block(64 * 1024);
  for (auto _ : state) {
    remove_paused(state, out);
    int in = open(w->list.c_str(), O_RDONLY);
    int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ssize_t got = 0;
    bool ok = in >= 0 && to >= 0;
    while (ok && (got = read(in, block.data(), block.size())) > 0)
      ok = write(to, block.data(), static_cast<size_t>(got)) == got;
    if (in >= 0) close(in);
    if (to >= 0) close(to);
    if (!ok || got < 0) {
      state.SkipWithError("the copy failed");
      break;
    }
  }
  std::remove(out.c_str());
  report_list_bytes(state, w->list_bytes);
}
BENCHMARK(BM_block_copy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
