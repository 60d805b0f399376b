// Where the time of one nodediff application goes: its edit pass and its
// check pass apart, the line reading and writing under the edit, and the
// floor that plain block copying sets, each over the same 16 MB week.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config_info.h"
#include "console.h"
#include "diff_check.h"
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
  if (w == nullptr || !configure_for(*w)) {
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

// The edit alone: both first lines read, the list rewound, the script
// run into a text file, the three files closed; as nodediff does it.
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
    int saved = begin_quiet();
    PlatProgress progress;
    plat_progress_begin(&progress);
    ScriptEnd end = apply_script(nl, nd, nnl, plat_size(nl), &progress);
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

// The check alone: the header read as text, then the CRC pass in blocks.
void BM_check_pass(benchmark::State &state) {
  const WeekFiles *w = phase_week(state);
  if (w == nullptr) return;
  for (auto _ : state) {
    int16_t day = 0;
    uint16_t embedded = 0;
    uint16_t computed = 0;
    if (read_new_header(w->expected.c_str(), &day, &embedded) != kHeaderRead ||
        !crc_after_header(w->expected.c_str(), &computed) || computed != embedded) {
      state.SkipWithError("the expected list does not pass its check");
      break;
    }
  }
  report_list_bytes(state, w->list_bytes);
}
BENCHMARK(BM_check_pass)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the list as the "C" commands do, line by line, writing nothing.
void BM_read_lines(benchmark::State &state) {
  const WeekFiles *w = phase_week(state);
  if (w == nullptr) return;
  for (auto _ : state) {
    PlatFile *nl = plat_open(w->list.c_str(), "rt");
    long lines = 0;
    while (move_line(nl, nullptr) == kLineMoved) ++lines;
    plat_close(nl);
    benchmark::DoNotOptimize(lines);
  }
  report_list_bytes(state, w->list_bytes);
}
BENCHMARK(BM_read_lines)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing the new list's lines, held in memory without their CRs, to a
// text file, one plat_write a line as the edit does.
void BM_write_lines(benchmark::State &state) {
  const WeekFiles *w = phase_week(state);
  if (w == nullptr) return;
  std::string text = file_contents(w->expected);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string::npos ? text.size() : lf + 1;
    std::string line = text.substr(start, end - start);
    if (line.size() >= 2 && line[line.size() - 2] == '\r') line.erase(line.size() - 2, 1);
    lines.push_back(line);
    start = end;
  }
  std::string out = w->dir + "/write.tmp";
  for (auto _ : state) {
    remove_paused(state, out);
    PlatFile *nnl = plat_open(out.c_str(), "wt");
    for (const std::string &line : lines) plat_write(nnl, line.data(), line.size());
    if (plat_close(nnl) != 0) {
      state.SkipWithError("the write failed");
      break;
    }
  }
  if (file_contents(out) != text) state.SkipWithError("the lines were not written as stored");
  std::remove(out.c_str());
  report_list_bytes(state, w->list_bytes);
}
BENCHMARK(BM_write_lines)->Unit(benchmark::kMillisecond)->UseRealTime();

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
