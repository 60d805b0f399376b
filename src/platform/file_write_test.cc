// What the write path shows and sets aside beside the bytes it writes:
// the watch of the bytes the stream is given, and reserved space.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "disk.h"
#include "file.h"
#include "file_lines.h"
#include "file_stream.h"
#include "scratch.h"
#include "scratch_test.h"

namespace {

class FileWriteTest : public ScratchTest {};

// Appends what the watch is shown to the string behind context.
void collect(void *context, const unsigned char *bytes, size_t n) {
  static_cast<std::string *>(context)->append(reinterpret_cast<const char *>(bytes), n);
}

PlatDisk real_disk;
int writes_left = 0;

// Takes about half of each write, as a disk near full may, and fails once
// the writes allowed are used up.
long long write_half_then_full(int fd, const void *buf, size_t n) {
  if (writes_left-- <= 0) {
    errno = ENOSPC;
    return -1;
  }
  return real_disk.write(fd, buf, n / 2 + 1);
}

int reserve_calls = 0;
long long last_reserve = -1;

// Counts the requests and refuses them, as a file system without support.
int refusing_reserve(int, long long bytes) {
  ++reserve_calls;
  last_reserve = bytes;
  errno = EOPNOTSUPP;
  return -1;
}

// Counts the requests and passes them on.
int counting_reserve(int fd, long long bytes) {
  ++reserve_calls;
  last_reserve = bytes;
  return real_disk.reserve(fd, bytes);
}

// Bytes the file takes on the disk, where the system tells; -1 elsewhere.
long long allocated_bytes(const std::string &path) {
#if defined(__linux__)
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_blocks) * 512;
#else
  (void)path;
  return -1;
#endif
}

// A text of many CR LF lines, about n bytes.
std::string crlf_text(size_t n) {
  std::string text;
  for (int i = 0; text.size() < n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

}  // namespace

// Copies the lines a stream moves as the stream itself would, and
// collects them: a watch that moves lines.
long long collect_moved(void *context, const unsigned char *from, size_t len, unsigned char *to,
                        bool after_cr, long long want, size_t *span) {
  long long lines = plat_scan_lines(kScanBytes, from, len, after_cr, want, span);
  memcpy(to, from, *span);
  collect(context, to, *span);
  return lines;
}

// Every way a stream writes (buffered text with CR LF made, a binary
// write past the buffer, lines moved in bulk, some of them LF-only) shows
// the watch the bytes the file then holds, in order, whether the watch
// moves the lines itself or the stream copies them for it.
TEST_F(FileWriteTest, WatchIsShownExactlyTheBytesOnDisk) {
  std::string big = crlf_text(3 * kPlatFileBuffer);
  for (size_t at = 1000; at < big.size(); at += 70001) big[big.find("\r\n", at)] = 'x';
  write_file(path("in"), big);
  struct Case {
    const char *name;
    const char *mode;
    void (*write)(PlatFile *out, const std::string &in_path);
  };
  const std::vector<Case> cases = {
      {"text with LFs made CR LF", "wt",
       [](PlatFile *out, const std::string &) {
         plat_puts(out, "head\nbody\n");
         plat_write(out, "no end", 6);
       }},
      {"binary past the buffer", "wb",
       [](PlatFile *out, const std::string &in_path) {
         plat_write(out, "x", 1);
         std::string bytes = read_file(in_path);
         plat_write(out, bytes.data(), bytes.size());
       }},
      {"lines moved in bulk", "wt",
       [](PlatFile *out, const std::string &in_path) {
         plat_puts(out, "first\n");
         PlatFile *in = plat_open(in_path.c_str(), "rt");
         plat_move_lines(in, out, 1LL << 40);
         plat_close(in);
       }},
      {"lines moved between writes", "wt",
       [](PlatFile *out, const std::string &in_path) {
         PlatFile *in = plat_open(in_path.c_str(), "rt");
         for (long long count = 1; plat_move_lines(in, out, count) == count; count = count * 3 % 997)
           plat_puts(out, "written\n");
         plat_close(in);
       }},
  };
  for (bool moves : {false, true}) {
    SCOPED_TRACE(moves ? "the watch moves lines" : "the stream copies lines");
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      std::string seen;
      PlatWriteWatch watch = {collect, moves ? collect_moved : nullptr, &seen};
      PlatFile *out = plat_open(path("out").c_str(), c.mode);
      ASSERT_NE(out, nullptr);
      plat_watch_writes(out, &watch);
      c.write(out, path("in"));
      ASSERT_EQ(plat_close(out), 0);
      std::string disk = read_file(path("out"));
      EXPECT_GT(disk.size(), 6u);
      EXPECT_TRUE(seen == disk) << seen.size() << " bytes seen, " << disk.size() << " on disk";
    }
  }
}

// A disk that takes writes short and then fills: the watch has seen the
// bytes the stream was given, in order, what reached the disk is the
// first of them, and the close tells of the failure, so that nothing the
// watch took of a file cut short is trusted.
TEST_F(FileWriteTest, AFullDiskFailsTheCloseOfAWatchedStream) {
  real_disk = plat_disk;
  plat_disk.write = write_half_then_full;
  writes_left = 3;
  std::string seen;
  PlatWriteWatch watch = {collect, nullptr, &seen};
  PlatFile *out = plat_open(path("out").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  plat_watch_writes(out, &watch);
  std::string bytes = crlf_text(2 * kPlatFileBuffer);
  plat_write(out, bytes.data(), 100);
  plat_write(out, bytes.data() + 100, bytes.size() - 100);
  EXPECT_NE(plat_close(out), 0);
  plat_disk_reset();
  std::string disk = read_file(path("out"));
  EXPECT_GT(disk.size(), kPlatFileBuffer / 2);
  EXPECT_LT(disk.size(), bytes.size());
  EXPECT_TRUE(seen == bytes.substr(0, seen.size()));
  EXPECT_TRUE(disk == seen.substr(0, disk.size()));
}

// Space set aside far past what is written is given back by the close:
// the file has the length written and takes no more than that on disk.
TEST_F(FileWriteTest, ReservedSpaceIsGivenBackAtTheClose) {
  const long long reserve = 64LL << 20;
  for (bool sync_first : {false, true}) {
    SCOPED_TRACE(sync_first ? "synced, then closed" : "closed");
    real_disk = plat_disk;
    plat_disk.reserve = counting_reserve;
    reserve_calls = 0;
    PlatFile *out = plat_open(path("out").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    if (!plat_reserve(out, reserve)) {
      plat_close(out);
      GTEST_SKIP() << "this system or file system sets no space aside";
    }
    long long held = allocated_bytes(path("out"));
    if (held >= 0) {
      EXPECT_GE(held, reserve);
    }
    std::string text = crlf_text(10000);
    plat_write(out, text.data(), text.size());
    if (sync_first) {
      EXPECT_EQ(plat_sync(out), 0);
    }
    EXPECT_EQ(plat_close(out), 0);
    plat_disk_reset();
    EXPECT_EQ(reserve_calls, 2);
    EXPECT_EQ(last_reserve, 0);
    EXPECT_EQ(read_file(path("out")).size(), text.size());
    long long kept = allocated_bytes(path("out"));
    if (kept >= 0) {
      EXPECT_LT(kept, 1LL << 20);
    }
  }
}

// Where the system sets nothing aside the writes go on as without it, and
// nothing is given back; a stream that cannot write asks for nothing.
TEST_F(FileWriteTest, RefusedReservationChangesNothing) {
  plat_disk.reserve = refusing_reserve;
  reserve_calls = 0;
  PlatFile *out = plat_open(path("out").c_str(), "wt");
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(plat_reserve(out, 1 << 20));
  plat_puts(out, "a\nb\n");
  EXPECT_EQ(plat_sync(out), 0);
  EXPECT_EQ(plat_close(out), 0);
  EXPECT_EQ(reserve_calls, 1);
  EXPECT_EQ(read_file(path("out")), "a\r\nb\r\n");

  PlatFile *in = plat_open(path("out").c_str(), "rt");
  ASSERT_NE(in, nullptr);
  EXPECT_FALSE(plat_reserve(in, 1 << 20));
  EXPECT_EQ(plat_close(in), 0);
  EXPECT_EQ(reserve_calls, 1);
}
