#include "week_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "config_info.h"
#include "text.h"
#include "weekly.h"

namespace {

// The weeks made so far, by size.
std::map<long, WeekFiles> &weeks() {
  static std::map<long, WeekFiles> made;
  return made;
}

// Removes every directory that was made.
void remove_weeks() {
  std::error_code ignored;
  for (auto &entry : weeks()) std::filesystem::remove_all(entry.second.dir, ignored);
}

}  // namespace

// Makes the week on first use under $TMPDIR (or /tmp).
const WeekFiles *week_files(long mb) {
  auto found = weeks().find(mb);
  if (found != weeks().end()) return found->second.made.empty() ? nullptr : &found->second;
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                        "/razozaz-bench.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return nullptr;
  if (weeks().empty()) std::atexit(remove_weeks);
  WeekFiles &w = weeks()[mb];
  w.dir = pattern;
  w.list = w.dir + "/NODELIST.359";
  w.diff = w.dir + "/NODEDIFF.001";
  w.expected = w.dir + "/expected";
  WeekPlan plan{static_cast<uint64_t>(mb) << 20, 7, 359, 2026, 3};
  WeekStats stats{};
  if (!write_week(plan, w.list.c_str(), w.diff.c_str(), w.expected.c_str(), &stats))
    return nullptr;
  w.made = w.dir + "/NODELIST." + std::to_string(stats.new_day);
  w.list_bytes = stats.old_bytes;
  return &w;
}

// Reads the file whole.
std::string file_contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts /dev/null in place of standard output.
int begin_quiet() {
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, STDOUT_FILENO);
  close(null_fd);
  return saved;
}

// Puts the saved descriptor back as standard output.
void end_quiet(int saved) {
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

// The settings of bench/run's razozaz.ini, for the week's directory.
bool configure_for(const WeekFiles &w, ConfigInfo *settings) {
  *settings = ConfigInfo{};
  settings->SharedFileTimeOut = 10;
  return copy_text(settings->TempDirectory, sizeof settings->TempDirectory, (w.dir + "/").c_str()) &&
         copy_text(settings->NodeListName, sizeof settings->NodeListName, "NODELIST") &&
         copy_text(settings->NodeDiffName, sizeof settings->NodeDiffName, "NODEDIFF") &&
         copy_text(settings->NewNodeListName, sizeof settings->NewNodeListName, "NODELIST");
}

// Both counters are per iteration, so they hold for any count of them.
void report_list_bytes(benchmark::State &state, uint64_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["per_MB"] = benchmark::Counter(
      static_cast<double>(bytes) / (1 << 20),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
