#include "diff_script.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "captured_stdout.h"
#include "console.h"
#include "file.h"
#include "scratch.h"

namespace {

// The lengths of the lines of a list: uneven ones put the share read near
// every boundary between two percents, even ones that add up to a
// multiple of 100 put commands right on the boundaries.
std::vector<size_t> uneven_lines() {
  std::mt19937 gen(9);
  std::vector<size_t> lengths;
  for (int i = 0; i < 3000; ++i) lengths.push_back(3 + gen() % 60);
  return lengths;
}

std::vector<size_t> even_lines() { return std::vector<size_t>(1000, 10); }

}  // namespace

// On a terminal the progress shows, once each, every whole percent of the
// list read before a command, as the share read then gives it, and 100 at
// the end, for a list of one "C1" a line.
TEST(ApplyScript, ProgressShowsEveryPercentTheListPasses) {
  struct Case {
    const char *name;
    std::vector<size_t> lengths;
  };
  const Case cases[] = {{"uneven lines", uneven_lines()}, {"even lines", even_lines()}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string list;
    std::string diff;
    std::vector<long long> before;  // the list's position before each command
    for (size_t length : c.lengths) {
      before.push_back(static_cast<long long>(list.size()));
      list += "," + std::string(length - 3, 'n') + "\r\n";
      diff += "C1\r\n";
    }
    write_file(dir.at("list"), list);
    write_file(dir.at("diff"), diff);
    const long long size = static_cast<long long>(list.size());
    std::string expected;
    int last = -1;
    before.push_back(size);  // the diff's end, after the last command
    for (long long at : before) {
      int percent = static_cast<int>(static_cast<double>(at) / static_cast<double>(size) * 100);
      if (percent == last) continue;
      if (last >= 0) expected += std::string(std::to_string(last).size() + 1, '\b');
      expected += std::to_string(percent) + "%";
      last = percent;
    }

    PlatFile *nl = plat_open(dir.at("list").c_str(), "rt");
    PlatFile *nd = plat_open(dir.at("diff").c_str(), "rt");
    PlatFile *nnl = plat_open(dir.at("new").c_str(), "wt");
    ASSERT_TRUE(nl != nullptr && nd != nullptr && nnl != nullptr);
    CapturedStdout out;
    PlatProgress progress;
    plat_progress_begin(&progress);
    progress.on_terminal = true;  // as begin finds it on a terminal
    EXPECT_EQ(apply_script(nl, nd, nnl, size, &progress), kScriptDone);
    EXPECT_EQ(out.bytes(), expected);
    EXPECT_EQ(progress.redraws, 101);
    plat_close(nl);
    plat_close(nd);
    EXPECT_EQ(plat_close(nnl), 0);
    EXPECT_EQ(read_file(dir.at("new")), list);
  }
}
