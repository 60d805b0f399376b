#include "line_read.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "file.h"
#include "same_bytes.h"
#include "scratch.h"

namespace {

// A list of the kinds of line the text rules treat apart, in random order:
// plain CR LF lines, LF-only lines, lone CRs, NULs, lines longer than a
// piece and than a stream buffer, a 0x1A, and no LF at the end.
std::string tricky_list(unsigned seed) {
  std::mt19937 gen(seed);
  const std::vector<std::string> kinds = {
      "1:100/1,Node_Name,Place,Sysop,1-234-567,9600,CM\r\n",
      "\r\n",
      "unix line\n",
      "lone\rcr\r\n",
      "cr cr\r\r\n",
      std::string("nul\0inside\r\n", 12),
      std::string(300, 'p') + "\r\n",
      std::string(254, 'q') + "\r\n",
      std::string(253, 'r') + "\r\n",
  };
  std::string list;
  while (list.size() < 600000) {
    unsigned pick = gen() % 100;
    if (pick < 90) list += kinds[0];
    else if (pick < 99) list += kinds[1 + gen() % (kinds.size() - 1)];
    else list += std::string(70000 + gen() % 300000, 'L') + "\r\n";
  }
  if (seed % 2 == 1) list.insert(list.size() / 2, "\x1A");
  list += "no LF at the end";
  return list;
}

// Applies counts to the list, copying or skipping in turn, either with
// move_lines or with one move_line a line; returns the output and each
// command's result and list position, one text per command.
std::string run(const std::string &list_path, const std::string &out_path,
                const std::vector<long long> &counts, bool bulk) {
  PlatFile *in = plat_open(list_path.c_str(), "rt");
  PlatFile *out = plat_open(out_path.c_str(), "wt");
  EXPECT_TRUE(in != nullptr && out != nullptr);
  std::string trace;
  for (size_t i = 0; i < counts.size(); ++i) {
    PlatFile *to = i % 3 == 2 ? nullptr : out;
    LineMove result = kLineMoved;
    if (bulk) {
      result = move_lines(in, to, counts[i]);
    } else {
      for (long long k = 0; k < counts[i] && result == kLineMoved; ++k) result = move_line(in, to);
    }
    trace += std::to_string(result) + "@" + std::to_string(plat_tell(in)) + " ";
  }
  plat_close(in);
  EXPECT_EQ(0, plat_close(out));
  return trace;
}

}  // namespace

// Moving many lines at once gives the bytes, results and positions that
// moving them one at a time gives, whatever the lines hold.
TEST(MoveLines, SameAsOneLineAtATime) {
  ScratchDir dir;
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    write_file(dir.at("list"), tricky_list(seed));
    std::mt19937 gen(seed);
    std::vector<long long> counts;
    for (int i = 0; i < 2000; ++i) counts.push_back(gen() % 4 == 0 ? 0 : 1 + gen() % 40);
    // Past the end of the list, too.
    counts.push_back(1000000);
    counts.push_back(5);
    std::string one = run(dir.at("list"), dir.at("one"), counts, false);
    std::string many = run(dir.at("list"), dir.at("many"), counts, true);
    EXPECT_EQ(one, many);
    EXPECT_SAME_BYTES(read_file(dir.at("one")), read_file(dir.at("many")));
  }
}
