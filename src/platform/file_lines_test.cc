#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <random>

#include "disk.h"
#include "file.h"
#include "file_lines.h"
#include "file_stream.h"
#include "scratch.h"
#include "scratch_test.h"

namespace {

class FileLinesTest : public ScratchTest {};

// The same cases with each scan of the buffer, the portable one too; a
// scan this processor lacks is skipped.
class FileLinesScanTest : public ScratchTest, public ::testing::WithParamInterface<PlatLineScan> {
 protected:
  void SetUp() override {
    if (GetParam() > plat_best_line_scan()) {
      GTEST_SKIP() << "this processor lacks the scan (AVX-512BW for the widest)";
    }
    plat_limit_line_scan(GetParam());
    ASSERT_EQ(plat_line_scan_in_use(), GetParam());
  }
  void TearDown() override {
    plat_limit_line_scan(kScanAvx512);
    ScratchTest::TearDown();
  }
};

// Names each case after its scan.
std::string scan_name(const ::testing::TestParamInfo<PlatLineScan> &info) {
  if (info.param == kScanBytes) return "bytes";
  return info.param == kScanSse2 ? "sse2" : "avx512";
}

INSTANTIATE_TEST_SUITE_P(Scans, FileLinesScanTest,
                         ::testing::Values(kScanBytes, kScanSse2, kScanAvx512), scan_name);

long long write_failing(int, const void *, size_t) {
  errno = ENOSPC;
  return -1;
}

// What moving every line of the text stored as disk gives: its bytes up
// to a 0x1A, each LF without a CR before it made CR LF.
std::string moved_text(const std::string &disk) {
  std::string text = disk.substr(0, disk.find('\x1A'));
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Lines in a text stored as disk, as plat_move_lines counts them.
long long lines_in(const std::string &disk) {
  std::string text = disk.substr(0, disk.find('\x1A'));
  long long lines = 0;
  for (char ch : text) lines += ch == '\n';
  return lines + (!text.empty() && text.back() != '\n');
}

}  // namespace

// One call from the start of each file: how many lines it takes, what it
// writes and the position it leaves the list at.
TEST_P(FileLinesScanTest, MovesEveryByteOfALine) {
  struct Case {
    const char *name;
    std::string disk;
    long long n;
    long long moved;
    std::string out;
    long long at;
  };
  const std::vector<Case> cases = {
      {"CR LF lines", "a\r\nbc\r\n\r\n", 10, 3, "a\r\nbc\r\n\r\n", 9},
      {"count stops it", "a\r\nbc\r\nd\r\n", 2, 2, "a\r\nbc\r\n", 7},
      {"lone CR", "a\r\nb\rc\r\nd\r\n", 10, 3, "a\r\nb\rc\r\nd\r\n", 11},
      {"LF without CR", "a\r\nb\nc\r\n", 10, 3, "a\r\nb\r\nc\r\n", 8},
      {"CR before CR LF", "a\r\nb\r\r\n", 10, 2, "a\r\nb\r\r\n", 7},
      {"NUL and high bytes", std::string("a\0b\xff\r\n\x80\r\n", 9), 10, 2,
       std::string("a\0b\xff\r\n\x80\r\n", 9), 9},
      {"LF first", "\nab\r\n", 10, 2, "\r\nab\r\n", 5},
      {"empty lines without CR", "\n\n\n", 2, 2, "\r\n\r\n", 2},
      {"0x1A ends the text", std::string("a\r\nb\r\n\x1A" "c\r\n", 10), 10, 2, "a\r\nb\r\n", 6},
      {"last line without LF", "a\r\nb", 10, 2, "a\r\nb", 4},
      {"last line ends in CR", "a\r\nb\r", 10, 2, "a\r\nb\r", 5},
      {"empty file", "", 10, 0, "", 0},
      {"no count", "a\r\n", 0, 0, "", 0},
      {"negative count", "a\r\n", -5, 0, "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path("in"), c.disk);
    PlatFile *in = plat_open(path("in").c_str(), "rt");
    PlatFile *out = plat_open(path("out").c_str(), "wt");
    ASSERT_TRUE(in != nullptr && out != nullptr);
    EXPECT_EQ(c.moved, plat_move_lines(in, out, c.n));
    EXPECT_EQ(c.at, plat_tell(in));
    plat_close(in);
    ASSERT_EQ(0, plat_close(out));
    EXPECT_EQ(c.out, read_file(path("out")));
  }
}

// Lines placed so that CRs, LFs without CR and a line longer than the
// buffer fall on the buffer's edges, moved in counts that stop anywhere:
// what comes out is the list with each LF given its CR, and skipping
// counts the same lines.
TEST_P(FileLinesScanTest, LinesAcrossBufferEdgesComeOutWhole) {
  // The first read takes a page, every later one a whole buffer.
  const size_t edge = kPlatFirstRead + kPlatFileBuffer;
  const size_t edge2 = edge + kPlatFileBuffer;
  const size_t edge3 = edge2 + kPlatFileBuffer;
  std::string list;
  // Fills the list's current line up to offset at, where end goes.
  auto line_ending_at = [&](size_t at, const std::string &end) {
    list.append(at - list.size(), 'x');
    list += end;
  };
  for (size_t i = 0; list.size() + 200 < edge - 300; ++i)
    list += (i % 7 == 0 ? "lf only " : "line ") + std::to_string(i) + (i % 7 == 0 ? "\n" : "\r\n");
  line_ending_at(edge - 1, "\r\n");  // CR last in the first buffer, LF first in the next
  line_ending_at(edge2, "\n");       // an LF without CR first in a buffer
  line_ending_at(edge3 - 1, "\r");   // a lone CR last in a buffer, a bare LF next
  list += "\n";
  list.append(kPlatFileBuffer + 1000, 'y');  // a line longer than the buffer
  list += std::string("\0\r\xfe\n", 4);
  for (int i = 0; i < 5000; ++i) list += "after " + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
  list += "last line without LF";
  write_file(path("list"), list);

  std::mt19937 gen(3);
  for (bool random_counts : {false, true}) {
    SCOPED_TRACE(random_counts ? "random counts" : "one count");
    PlatFile *in = plat_open(path("list").c_str(), "rt");
    PlatFile *out = plat_open(path("copy").c_str(), "wt");
    ASSERT_TRUE(in != nullptr && out != nullptr);
    long long total = 0;
    for (;;) {
      long long want = random_counts ? static_cast<long long>(gen() % 40) + 1 : 1LL << 40;
      long long moved = plat_move_lines(in, out, want);
      ASSERT_GE(moved, 0);
      total += moved;
      if (moved < want) break;
    }
    plat_close(in);
    ASSERT_EQ(0, plat_close(out));
    EXPECT_EQ(lines_in(list), total);
    EXPECT_TRUE(moved_text(list) == read_file(path("copy")));
  }

  PlatFile *in = plat_open(path("list").c_str(), "rt");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(lines_in(list), plat_move_lines(in, nullptr, 1LL << 40));
  EXPECT_EQ(static_cast<long long>(plat_size(in)), plat_tell(in));
  plat_close(in);
}

TEST_F(FileLinesTest, BinaryOrAppendingStreamsAreRefused) {
  write_file(path("in"), "a\r\nb\r\n");
  for (const char *modes : {"rb wt", "rt wb", "rt a"}) {
    SCOPED_TRACE(modes);
    std::string m(modes);
    PlatFile *in = plat_open(path("in").c_str(), m.substr(0, 2).c_str());
    PlatFile *out = plat_open(path("out").c_str(), m.substr(3).c_str());
    ASSERT_TRUE(in != nullptr && out != nullptr);
    EXPECT_EQ(-1, plat_move_lines(in, out, 2));
    EXPECT_EQ(0, plat_tell(in));
    plat_close(in);
    plat_close(out);
  }
}

// The end mark is found wherever the text stops, and only a 0x1A is one.
TEST_F(FileLinesTest, TellsWhetherA0x1AEndedTheText) {
  std::string big(3 * kPlatFileBuffer, 'z');
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a\r\nb\r\n\x1A", true},  {"a\r\nb\r\n", false}, {"\x1A", true},
      {"a\x1A" "after\r\n", true}, {"", false},          {big + "\x1A", true},
      {big, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first.size());
    write_file(path("in"), c.first);
    PlatFile *in = plat_open(path("in").c_str(), "rt");
    ASSERT_NE(in, nullptr);
    plat_move_lines(in, nullptr, 1);
    EXPECT_EQ(c.second, plat_text_end_marked(in));
    plat_close(in);
  }
}

// A 0x1A ends the text for the moves and for every other read after
// them, wherever it falls: in the first page, in a later buffer, right
// after a line the count ended at, or inside a line.
TEST_F(FileLinesTest, A0x1AEndsTheTextForEveryRead) {
  std::string lines;
  for (int i = 0; lines.size() < kPlatFileBuffer + 9000; ++i) lines += "line " + std::to_string(i) + "\r\n";
  struct Case {
    const char *name;
    std::string text;  // before the mark
  };
  const std::vector<Case> cases = {
      {"in the first page", "a\r\nb\r\n"},
      {"in a later buffer", lines},
      {"inside a line", lines + "half a li"},
      {"first of all", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path("in"), c.text + "\x1A" + "junk\r\nmore junk\r\n");
    long long all = lines_in(c.text);
    for (long long first : {all, all - 1, 1LL}) {
      if (first < 1 || first > all) continue;
      SCOPED_TRACE(first);
      PlatFile *in = plat_open(path("in").c_str(), "rt");
      PlatFile *out = plat_open(path("out").c_str(), "wt");
      ASSERT_TRUE(in != nullptr && out != nullptr);
      ASSERT_EQ(first, plat_move_lines(in, out, first));
      // The rest read as text, then moved: nothing past the mark.
      char piece[255];
      std::string rest;
      if (plat_gets(in, piece, sizeof piece) != nullptr) rest = piece;
      long long after = plat_move_lines(in, out, 1LL << 40);
      EXPECT_EQ(after, all - first - (rest.empty() ? 0 : 1));
      EXPECT_EQ(plat_move_lines(in, out, 5), 0);
      EXPECT_TRUE(plat_text_end_marked(in));
      plat_close(in);
      ASSERT_EQ(0, plat_close(out));
      EXPECT_EQ(rest.find("junk"), std::string::npos);
      EXPECT_EQ(read_file(path("out")).find("junk"), std::string::npos);
    }
    PlatFile *in = plat_open(path("in").c_str(), "rt");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(all, plat_move_lines(in, nullptr, 1LL << 40));
    plat_close(in);
  }
}

// A failing disk is reported by the move itself once a write goes out,
// and stays an error up to the close.
TEST_F(FileLinesTest, FailedWriteIsReported) {
  std::string list;
  while (list.size() < 3 * kPlatFileBuffer) list += "a node list line\r\n";
  write_file(path("in"), list);
  PlatFile *in = plat_open(path("in").c_str(), "rt");
  PlatFile *out = plat_open(path("out").c_str(), "wt");
  ASSERT_TRUE(in != nullptr && out != nullptr);
  plat_disk.write = write_failing;
  EXPECT_EQ(-1, plat_move_lines(in, out, 1LL << 40));
  EXPECT_TRUE(plat_error(out));
  EXPECT_EQ(-1, plat_move_lines(in, out, 1));
  plat_close(in);
  EXPECT_EQ(-1, plat_close(out));
}

// Every write of a long move but the last has the buffer's length and
// starts on a multiple of it, however the lines fall.
TEST_F(FileLinesTest, WritesStayOnTheBufferGrid) {
  std::string list;
  for (int i = 0; list.size() < 5 * kPlatFileBuffer; ++i) list += "line " + std::to_string(i) + "\r\n";
  write_file(path("in"), list);
  write_file(path("diff"), "added line\r\n");
  PlatFile *in = plat_open(path("in").c_str(), "rt");
  PlatFile *added = plat_open(path("diff").c_str(), "rt");
  PlatFile *out = plat_open(path("out").c_str(), "wt");
  ASSERT_TRUE(in != nullptr && added != nullptr && out != nullptr);
  static std::vector<std::pair<long long, size_t>> writes;
  static long long (*real_write)(int, const void *, size_t);
  static long long (*real_seek)(int, long long, PlatSeekFrom);
  writes.clear();
  real_write = plat_disk.write;
  real_seek = plat_disk.seek;
  plat_disk.write = [](int fd, const void *buf, size_t n) {
    writes.emplace_back(real_seek(fd, 0, kSeekCurrent), n);
    return real_write(fd, buf, n);
  };
  // Odd counts, short and long, and one added line between, put the
  // copies anywhere.
  for (long long count = 37; plat_move_lines(in, out, count) == count; count = 3038 - count) {
    plat_rewind(added);
    ASSERT_EQ(1, plat_move_lines(added, out, 1));
  }
  ASSERT_EQ(0, plat_close(out));
  plat_disk.write = real_write;
  plat_close(in);
  plat_close(added);
  ASSERT_GT(writes.size(), 4u);
  for (size_t i = 0; i + 1 < writes.size(); ++i) {
    EXPECT_EQ(0, writes[i].first % static_cast<long long>(kPlatFileBuffer)) << "write " << i;
    EXPECT_EQ(kPlatFileBuffer, writes[i].second) << "write " << i;
  }
}

// Bytes where every mark matters (CR, LF, NUL, others), at every length
// around the 64-byte chunks, after a CR or not, and for counts that stop
// anywhere: the scan counts the lines and their bytes as the byte-by-byte
// scan does, and as the bytes themselves say.
TEST_P(FileLinesScanTest, CountsAsTheByteScanDoes) {
  std::mt19937 gen(5);
  const char alphabet[] = {'\r', '\n', '\0', 'a', 'b', ',', '\x1A', ' '};
  std::vector<unsigned char> data(700);
  for (int round = 0; round < 3000; ++round) {
    // Mostly CR LF lines, with an LF without CR now and then.
    for (size_t i = 0; i < data.size(); ++i) {
      unsigned pick = static_cast<unsigned>(gen() % 40);
      data[i] = static_cast<unsigned char>(pick < 8 ? alphabet[pick] : 'a' + pick % 26);
      if (i > 0 && data[i - 1] == '\r' && gen() % 8 != 0) data[i] = '\n';
      if (data[i] == 0x1A && gen() % 4 != 0) data[i] = 'c';
    }
    for (size_t i = 1; i < data.size(); ++i) {
      if (data[i] == '\n' && data[i - 1] != '\r' && gen() % 16 != 0) data[i - 1] = '\r';
    }
    size_t len = gen() % data.size();
    bool after_cr = gen() % 2 == 0;
    long long want = gen() % 4 == 0 ? 1LL << 40 : static_cast<long long>(gen() % 12) + 1;
    size_t expected_span = 0;
    size_t span = 0;
    long long expected =
        plat_scan_lines(kScanBytes, data.data(), len, after_cr, want, &expected_span);
    ASSERT_EQ(plat_scan_lines(GetParam(), data.data(), len, after_cr, want, &span), expected)
        << "round " << round << " length " << len << " want " << want;
    ASSERT_EQ(span, expected_span) << "round " << round;
    // The bytes agree: the LFs counted lie in the span, and what stopped
    // it is the count, an LF without CR, or the end.
    long long lfs = 0;
    for (size_t i = 0; i < span; ++i) lfs += data[i] == '\n';
    ASSERT_EQ(lfs, expected);
    bool bare_at_span = span < len && data[span] == '\n' &&
                        (span == 0 ? !after_cr : data[span - 1] != '\r');
    bool mark_at_span = span < len && data[span] == 0x1A;
    ASSERT_TRUE(expected == want || bare_at_span || mark_at_span || span == len)
        << "round " << round;
    for (size_t i = 0; i < span; ++i) ASSERT_NE(data[i], 0x1A) << "round " << round;
  }
}
