#include <gtest/gtest.h>

#include <cerrno>
#include <string>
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

// Moves every line of the text file in to a new text file out, in bulk
// where the bulk move takes them and one plat_gets piece at a time where
// it leaves one; returns the lines the bulk move took.
long long copy_all(const std::string &in_path, const std::string &out_path) {
  PlatFile *in = plat_open(in_path.c_str(), "rt");
  PlatFile *out = plat_open(out_path.c_str(), "wt");
  EXPECT_TRUE(in != nullptr && out != nullptr);
  long long bulk = 0;
  char piece[255];
  for (;;) {
    long long moved = plat_copy_lines(in, out, 1LL << 40);
    EXPECT_GE(moved, 0);
    bulk += moved;
    if (plat_gets(in, piece, sizeof piece) == nullptr) break;
    plat_puts(out, piece);
  }
  plat_close(in);
  EXPECT_EQ(plat_close(out), 0);
  return bulk;
}

}  // namespace

// One call from the start of each file: how many lines it takes, and the
// position it leaves the list at; the lines it takes are copied raw.
TEST_P(FileLinesScanTest, TakesOnlyLinesThatTextRulesLeaveAlone) {
  struct Case {
    const char *name;
    std::string disk;
    long long n;
    long long moved;
  };
  const std::vector<Case> cases = {
      {"CR LF lines", "a\r\nbc\r\n\r\n", 10, 3},
      {"count stops it", "a\r\nbc\r\nd\r\n", 2, 2},
      {"lone CR", "a\r\nb\rc\r\nd\r\n", 10, 1},
      {"LF without CR", "a\r\nb\nc\r\n", 10, 1},
      {"CR before CR LF", "a\r\nb\r\r\n", 10, 1},
      {"NUL in a line", std::string("a\r\nb\0c\r\nd\r\n", 11), 10, 1},
      {"LF first", "\nab\r\n", 10, 0},
      {"0x1A ends the text", std::string("a\r\nb\r\n\x1A" "c\r\n", 10), 10, 2},
      {"last line without LF", "a\r\nb", 10, 1},
      {"last line ends in CR", "a\r\nb\r", 10, 1},
      {"empty file", "", 10, 0},
      {"no count", "a\r\n", 0, 0},
      {"negative count", "a\r\n", -5, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path("in"), c.disk);
    PlatFile *in = plat_open(path("in").c_str(), "rt");
    PlatFile *out = plat_open(path("out").c_str(), "wt");
    ASSERT_TRUE(in != nullptr && out != nullptr);
    EXPECT_EQ(c.moved, plat_copy_lines(in, out, c.n));
    long long at = plat_tell(in);
    plat_close(in);
    ASSERT_EQ(0, plat_close(out));
    // The lines taken are the bytes up to the position reached, unchanged.
    std::string taken = c.disk.substr(0, static_cast<size_t>(at));
    EXPECT_EQ(taken, read_file(path("out")));
    size_t lines = 0;
    for (char ch : taken) lines += ch == '\n';
    EXPECT_EQ(static_cast<size_t>(c.moved), lines);
  }
}

// Lines placed so that CRs, LFs and a line longer than the buffer fall on
// the buffer's edges: the bulk moves and the pieces between them give back
// the list exactly, and skipping counts the same lines.
TEST_P(FileLinesScanTest, LinesAcrossBufferEdgesComeOutWhole) {
  // The first read takes a page, every later one a whole buffer.
  const size_t edge = kPlatFirstRead + kPlatFileBuffer;
  std::string list;
  // Ends the list's current line so that its CR lands at offset at - 1.
  auto line_ending_at = [&](size_t at) {
    list.append(at - 1 - list.size(), 'x');
    list += "\r\n";
  };
  for (size_t i = 0; list.size() + 200 < edge - 300; ++i) list += "line " + std::to_string(i) + "\r\n";
  line_ending_at(edge);          // CR last in the first buffer, LF first in the next
  line_ending_at(edge + kPlatFileBuffer - 1);  // LF last in the next buffer
  list.append(edge + 1000, 'y');  // a line longer than the buffer
  list += "\r\n";
  for (int i = 0; i < 5000; ++i) list += "after " + std::to_string(i) + "\r\n";
  list += "last line without LF";
  write_file(path("list"), list);

  long long bulk = copy_all(path("list"), path("copy"));
  EXPECT_EQ(list, read_file(path("copy")));
  size_t lines = 0;
  for (char ch : list) lines += ch == '\n';
  EXPECT_GT(bulk, static_cast<long long>(lines) - 10);

  // Skipped in bulk, as many lines go by and the list ends where it should.
  PlatFile *in = plat_open(path("list").c_str(), "rt");
  ASSERT_NE(in, nullptr);
  long long skipped = 0;
  char piece[255];
  for (;;) {
    skipped += plat_copy_lines(in, nullptr, 1LL << 40);
    if (plat_gets(in, piece, sizeof piece) == nullptr) break;
  }
  EXPECT_EQ(static_cast<long long>(plat_size(in)), plat_tell(in));
  plat_close(in);
  EXPECT_EQ(bulk, skipped);
}

TEST_F(FileLinesTest, BinaryOrAppendingStreamsAreLeftToTheLineRoutines) {
  write_file(path("in"), "a\r\nb\r\n");
  for (const char *modes : {"rb wt", "rt wb", "rt a"}) {
    SCOPED_TRACE(modes);
    std::string m(modes);
    PlatFile *in = plat_open(path("in").c_str(), m.substr(0, 2).c_str());
    PlatFile *out = plat_open(path("out").c_str(), m.substr(3).c_str());
    ASSERT_TRUE(in != nullptr && out != nullptr);
    EXPECT_EQ(0, plat_copy_lines(in, out, 2));
    EXPECT_EQ(0, plat_tell(in));
    plat_close(in);
    plat_close(out);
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
  long long result = 0;
  for (int i = 0; i < 10 && result >= 0; ++i) {
    result = plat_copy_lines(in, out, 1LL << 40);
    char piece[255];
    plat_gets(in, piece, sizeof piece);
  }
  EXPECT_EQ(-1, result);
  EXPECT_TRUE(plat_error(out));
  EXPECT_EQ(-1, plat_copy_lines(in, out, 1));
  plat_close(in);
  EXPECT_EQ(-1, plat_close(out));
}

// Bytes where every mark matters (CR, LF, NUL, others), at every length
// around the 64-byte chunks and for counts that stop anywhere: the scan
// counts the lines and their bytes as the byte-by-byte scan does.
TEST_P(FileLinesScanTest, CountsAsTheByteScanDoes) {
  std::mt19937 gen(5);
  const char alphabet[] = {'\r', '\n', '\0', 'a', 'b', ',', '1', ' '};
  std::vector<unsigned char> data(700);
  for (int round = 0; round < 3000; ++round) {
    // Mostly well-formed lines, with a fault now and then.
    for (size_t i = 0; i < data.size(); ++i) {
      unsigned pick = static_cast<unsigned>(gen() % 40);
      data[i] = static_cast<unsigned char>(pick < 8 ? alphabet[pick] : 'a' + pick % 26);
      if (i > 0 && data[i - 1] == '\r' && gen() % 8 != 0) data[i] = '\n';
    }
    for (size_t i = 1; i < data.size(); ++i) {
      if (data[i] == '\n' && data[i - 1] != '\r' && gen() % 16 != 0) data[i - 1] = '\r';
    }
    size_t len = gen() % data.size();
    long long want = gen() % 4 == 0 ? 1LL << 40 : static_cast<long long>(gen() % 12) + 1;
    size_t expected_span = 0;
    size_t span = 0;
    long long expected = plat_unchanged_lines(kScanBytes, data.data(), len, want, &expected_span);
    ASSERT_EQ(plat_unchanged_lines(GetParam(), data.data(), len, want, &span), expected)
        << "round " << round << " length " << len << " want " << want;
    ASSERT_EQ(span, expected_span) << "round " << round;
  }
}
