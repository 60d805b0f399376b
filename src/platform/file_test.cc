#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "disk.h"
#include "file.h"
#include "file_stream.h"
#include "same_bytes.h"
#include "scratch.h"
#include "scratch_test.h"

namespace {

// Reads what is left of f with plat_read, in blocks of the given size.
std::string read_rest(PlatFile *f, size_t block = 1000) {
  // plat_read gives 0 both at the end and on an error, so the loop cannot tell them apart;
  // read_all asks plat_error afterwards.
  std::string all;
  std::vector<char> buf(block);
  size_t got;
  while ((got = plat_read(f, buf.data(), block)) > 0) all.append(buf.data(), got);
  return all;
}

// Opens path in mode, reads all of it and closes it.
std::string read_all(const std::string &path, const char *mode) {
  PlatFile *f = plat_open(path.c_str(), mode);
  EXPECT_NE(f, nullptr) << path;
  if (f == nullptr) return {};
  std::string all = read_rest(f);
  EXPECT_FALSE(plat_error(f));
  EXPECT_EQ(plat_close(f), 0);
  return all;
}

class FileTest : public ScratchTest {};

TEST_F(FileTest, TextReadingDropsCrAndEndsAtCtrlZBinaryPassesAll) {
  struct Case {
    const char *name;
    std::string disk;
    std::string text;
  };
  // Strings holding a NUL need their length given, or they would end there. The literals after
  // \x1A are split because d, e, f, a, b and c are hex digits and would be read as part of the
  // escape.
  const std::vector<Case> cases = {
      {"CR LF lines", "a\r\nb\r\n", "a\nb\n"},
      {"lone and doubled CRs", "\ra\r\rb\r", "ab"},
      {"0x1A ends the text", std::string("abc\r\n\x1A" "def", 9), "abc\n"},
      {"0x1A first", std::string("\x1A" "abc", 4), ""},
      {"empty", "", ""},
      {"other control bytes stay", std::string("a\0b\tc\x1B", 6), std::string("a\0b\tc\x1B", 6)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path("f"), c.disk);
    EXPECT_EQ(read_all(path("f"), "rt"), c.text);
    EXPECT_EQ(read_all(path("f"), "r"), c.text);
    EXPECT_EQ(read_all(path("f"), "rb"), c.disk);
  }
}

TEST_F(FileTest, TextRulesHoldAcrossBufferBoundaries) {
  // A CR LF on every 64 KiB boundary region, and a 0x1A far past the first block.
  std::string disk;
  std::string text;
  // The x run of i % 97 varies the line length, so CR LF pairs fall at shifting offsets instead of
  // in step with the blocks.
  for (int i = 0; disk.size() < 200000; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(i % 97, 'x');
    disk += line + "\r\n";
    text += line + "\n";
  }
  disk += '\x1A';
  disk += "after the end\r\n";
  write_file(path("big"), disk);
  // Text reads go through the buffer whatever their size, so even 300000, more than
  // kPlatFileBuffer, must stop at the 0x1A just as single bytes do.
  for (size_t block : {1, 7, 4096, 65536, 300000}) {
    SCOPED_TRACE(block);
    PlatFile *f = plat_open(path("big").c_str(), "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_SAME_BYTES(read_rest(f, block), text);
    // The position stays on the 0x1A itself, since file_refill cuts fill there and later adds only
    // that to base; plat_size still counts the bytes behind it.
    EXPECT_EQ(plat_tell(f), static_cast<long long>(disk.find('\x1A')));
    EXPECT_EQ(plat_size(f), static_cast<long long>(disk.size()));
    EXPECT_EQ(plat_close(f), 0);
  }
}

TEST_F(FileTest, GetsFollowsFgetsAndTellCountsDroppedCr) {
  write_file(path("f"), "one\r\n" + std::string(10, 'L') + "\r\nlast");
  PlatFile *f = plat_open(path("f").c_str(), "rt");
  ASSERT_NE(f, nullptr);
  // Four characters fit beside the NUL. For "one\r\n" the first pass takes four raw bytes but
  // delivers three, so a second pass fetches the LF: four characters in the buffer, yet position
  // 5.
  char buf[5];
  struct Step {
    const char *line;
    long long tell;
  };
  // A line longer than size - 1 arrives in pieces; the last needs no LF.
  const std::vector<Step> steps = {
      {"one\n", 5}, {"LLLL", 9}, {"LLLL", 13}, {"LL\n", 17}, {"last", 21}};
  for (const Step &s : steps) {
    ASSERT_NE(plat_gets(f, buf, sizeof buf), nullptr) << s.line;
    EXPECT_STREQ(buf, s.line);
    EXPECT_EQ(plat_tell(f), s.tell) << s.line;
  }
  EXPECT_EQ(plat_gets(f, buf, sizeof buf), nullptr);
  EXPECT_FALSE(plat_error(f));
  EXPECT_EQ(plat_size(f), 21);
  // Rewinding must also clear at_end, or file_refill would refuse to read and the next plat_gets
  // would give null.
  EXPECT_EQ(plat_rewind(f), 0);
  EXPECT_EQ(plat_tell(f), 0);
  ASSERT_NE(plat_gets(f, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "one\n");
  EXPECT_EQ(plat_close(f), 0);
}

TEST_F(FileTest, GetsReadsLinesAcrossTheBufferEdge) {
  // Lines of 254 characters and CR LF, so that many straddle a block edge.
  std::string line = std::string(254, 'n');
  std::string disk;
  for (int i = 0; i < 1000; ++i) disk += line + "\r\n";
  write_file(path("f"), disk);
  for (const char *mode : {"rt", "rb"}) {
    SCOPED_TRACE(mode);
    PlatFile *f = plat_open(path("f").c_str(), mode);
    ASSERT_NE(f, nullptr);
    std::string expected = mode[1] == 't' ? line + "\n" : line + "\r\n";
    // Room for 254 characters, CR LF and the NUL, so each line arrives in one call and the count
    // of calls is the count of lines.
    char buf[300];
    int lines = 0;
    while (plat_gets(f, buf, sizeof buf) != nullptr) {
      ASSERT_EQ(buf, expected) << "line " << lines;
      ++lines;
    }
    EXPECT_EQ(lines, 1000);
    EXPECT_EQ(plat_tell(f), static_cast<long long>(disk.size()));
    EXPECT_EQ(plat_close(f), 0);
  }
}

TEST_F(FileTest, TextWritingExpandsLfBinaryDoesNot) {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "row " + std::to_string(i) + "\n";
  text += "\n\nend";
  std::string disk;
  for (char c : text) disk += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The text has 288895 bytes, so the largest piece hands over all of it in one call that exceeds
  // the 262144-byte buffer.
  for (size_t piece : {1, 3, 65536, 1000000}) {
    SCOPED_TRACE(piece);
    PlatFile *t = plat_open(path("t").c_str(), "wt");
    PlatFile *b = plat_open(path("b").c_str(), "wb");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(b, nullptr);
    for (size_t at = 0; at < text.size(); at += piece) {
      size_t n = std::min(piece, text.size() - at);
      // The count returned is of bytes taken from the caller: an LF counts once, though two bytes
      // go to disk.
      ASSERT_EQ(plat_write(t, text.data() + at, n), n);
      ASSERT_EQ(plat_write(b, text.data() + at, n), n);
    }
    EXPECT_EQ(plat_tell(t), static_cast<long long>(disk.size()));
    EXPECT_EQ(plat_tell(b), static_cast<long long>(text.size()));
    // Asking the size flushes first, so it agrees with plat_tell although the file is still open.
    EXPECT_EQ(plat_size(t), static_cast<long long>(disk.size()));
    EXPECT_EQ(plat_close(t), 0);
    EXPECT_EQ(plat_close(b), 0);
    EXPECT_SAME_BYTES(read_file(path("t")), disk);
    EXPECT_SAME_BYTES(read_file(path("b")), text);
    EXPECT_EQ(read_all(path("t"), "rt"), text);
  }
}

TEST_F(FileTest, ModesCreateTruncateAppendAndRefuse) {
  // Neither mode creates: only 'w' and 'a' add kDiskCreate, and '+' adds no more than the other
  // direction.
  EXPECT_EQ(plat_open(path("missing").c_str(), "rt"), nullptr);
  EXPECT_EQ(plat_open(path("missing").c_str(), "r+b"), nullptr);
  EXPECT_EQ(plat_open(path("f").c_str(), "x"), nullptr);
  EXPECT_EQ(plat_open(dir_.path().c_str(), "rb"), nullptr);  // a directory is no file
  EXPECT_EQ(plat_open(path("no_dir/f").c_str(), "wb"), nullptr);

  // Longer than what replaces it, so a missing truncation would leave a tail behind "new".
  write_file(path("f"), "old contents");
  PlatFile *f = plat_open(path("f").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(plat_puts(f, "new"), 0);
  EXPECT_EQ(plat_close(f), 0);
  EXPECT_EQ(read_file(path("f")), "new");

  f = plat_open(path("f").c_str(), "a");
  ASSERT_NE(f, nullptr);
  // An appending stream starts at the end of the file, before anything is written. The six
  // characters below then become seven bytes with the CR, so 3 + 7 gives 10.
  EXPECT_EQ(plat_tell(f), 3);
  EXPECT_EQ(plat_puts(f, " line\n"), 0);
  EXPECT_EQ(plat_tell(f), 10);
  EXPECT_EQ(plat_close(f), 0);
  EXPECT_EQ(read_file(path("f")), "new line\r\n");

  // "r+" writes where reading stopped, and reading goes on after a write.
  write_file(path("f"), "abcdef");
  f = plat_open(path("f").c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  char two[3] = "";
  ASSERT_EQ(plat_read(f, two, 2), 2u);
  // The read before took all six bytes into the buffer and left the descriptor at 6;
  // file_begin_writing seeks back to 2, the first byte not taken, so XY replaces cd.
  EXPECT_EQ(plat_puts(f, "XY"), 0);
  EXPECT_EQ(plat_tell(f), 4);
  EXPECT_EQ(plat_read(f, two, 2), 2u);
  EXPECT_EQ(std::string(two, 2), "ef");
  EXPECT_EQ(plat_close(f), 0);
  EXPECT_EQ(read_file(path("f")), "abXYef");

  // A stream opened for reading only cannot write, and the reverse.
  f = plat_open(path("f").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(plat_puts(f, "no"), -1);
  EXPECT_TRUE(plat_error(f));
  // The refused write marks the stream as failed, so the close gives -1 although no byte was lost.
  EXPECT_EQ(plat_close(f), -1);
  f = plat_open(path("f").c_str(), "ab");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(plat_read(f, two, 2), 0u);
  EXPECT_TRUE(plat_error(f));
  plat_close(f);
  EXPECT_EQ(read_file(path("f")), "abXYef");
}

// Fault injection: a disk that takes a fixed number of bytes, then is full.
size_t g_room;
// Takes what still fits as a short write and fails only on the next call, so file_write_all has to
// go on after a partial write before it meets the error. The bytes really reach the file, which
// lets the test measure what was kept.
long long write_until_full(int fd, const void *buf, size_t n) {
  if (g_room == 0) {
    errno = ENOSPC;
    return -1;
  }
  size_t put = std::min(n, g_room);
  long long done = plat_system_disk().write(fd, buf, put);
  if (done > 0) g_room -= static_cast<size_t>(done);
  return done;
}
int close_failing(int fd) {
  // The descriptor is closed for real first, so that none leaks; errno is set last because the
  // real close may change it.
  plat_system_disk().close(fd);
  errno = EIO;
  return -1;
}
int open_failing(const char *, unsigned) {
  errno = EACCES;
  return -1;
}
long long read_failing(int, void *, size_t) {
  errno = EIO;
  return -1;
}

TEST_F(FileTest, FullDiskIsReportedByCloseAndStaysAnError) {
  for (size_t room : {0, 10, 65536, 100000}) {
    SCOPED_TRACE(room);
    g_room = room;
    plat_disk.write = write_until_full;
    PlatFile *f = plat_open(path("full").c_str(), "wt");
    ASSERT_NE(f, nullptr);
    // More than a buffer's worth in all, so that writing itself meets the
    // full disk and not only the final flush.
    std::string block(50000, 'x');
    bool all_taken = true;
    for (int i = 0; i < 16; ++i) {
      // plat_write stands before all_taken so that it still runs after an earlier failure; the
      // other way round, && would skip the remaining blocks.
      all_taken = plat_write(f, block.data(), block.size()) == block.size() && all_taken;
    }
    // Up to a buffer's worth is only known to be lost when it is flushed.
    if (room < 65536) {
      EXPECT_FALSE(all_taken);
    }
    EXPECT_EQ(plat_sync(f), -1);
    EXPECT_TRUE(plat_error(f));
    EXPECT_EQ(plat_close(f), -1);
    plat_disk_reset();
    EXPECT_LE(read_file(path("full")).size(), room);
  }
  // A failure in the last flush, made by close itself.
  g_room = 3;
  plat_disk.write = write_until_full;
  PlatFile *f = plat_open(path("full").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The five bytes only wait in the buffer, so this succeeds; the flush in plat_close gets three
  // out and fails on the other two.
  EXPECT_EQ(plat_puts(f, "12345"), 0);
  EXPECT_FALSE(plat_error(f));
  EXPECT_EQ(plat_close(f), -1);
}

TEST_F(FileTest, FailingOpenCloseAndReadAreReported) {
  write_file(path("f"), "data\n");
  plat_disk.close = close_failing;
  PlatFile *f = plat_open(path("f").c_str(), "rt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(plat_close(f), -1);
  plat_disk_reset();

  plat_disk.open = open_failing;
  EXPECT_EQ(plat_open(path("f").c_str(), "rt"), nullptr);
  char temp[256];
  // EACCES ends the attempts at once, since only EEXIST is worth another name, and the name tried
  // is wiped from temp.
  EXPECT_EQ(plat_open_temp_beside(path("f").c_str(), "wb", temp, sizeof temp), nullptr);
  EXPECT_STREQ(temp, "");
  plat_disk_reset();

  plat_disk.read = read_failing;
  f = plat_open(path("f").c_str(), "rt");
  ASSERT_NE(f, nullptr);
  char line[20];
  // Opening reads nothing, so the fault first shows here; null alone could also mean the end of
  // the file.
  EXPECT_EQ(plat_gets(f, line, sizeof line), nullptr);
  EXPECT_TRUE(plat_error(f));
  plat_close(f);
}

TEST_F(FileTest, TempBesideIsHiddenNewAndInTheSameDirectory) {
  write_file(path("target"), "keep");
  char first[256];
  char second[256];
  PlatFile *a = plat_open_temp_beside(path("target").c_str(), "wt", first, sizeof first);
  PlatFile *b = plat_open_temp_beside(path("target").c_str(), "wb", second, sizeof second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_STRNE(first, second);
  for (const char *name : {first, second}) {
    std::string s = name;
    ASSERT_EQ(s.rfind(native_path(dir_.path() + "/."), 0), 0u) << s;
    // No separator after the directory part means the file lies in that directory itself, not
    // below it.
    EXPECT_EQ(s.find_first_of("/\\", dir_.path().size() + 1), std::string::npos) << s;
  }
  EXPECT_EQ(plat_puts(a, "a\n"), 0);
  EXPECT_EQ(plat_puts(b, "b\n"), 0);
  EXPECT_EQ(plat_close(a), 0);
  EXPECT_EQ(plat_close(b), 0);
  EXPECT_EQ(read_file(first), "a\r\n");
  EXPECT_EQ(read_file(second), "b\n");
  EXPECT_EQ(read_file(path("target")), "keep");

  // Beside a bare name: in the current directory.
  dir_.enter();
  PlatFile *c = plat_open_temp_beside("bare", "wb", first, sizeof first);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(first[0], '.');
  EXPECT_EQ(plat_close(c), 0);
  EXPECT_TRUE(file_exists(path(first)));

  // The prefix alone has nine characters, so no name can fit; the caller must get an empty string,
  // not a name cut short.
  char tiny[8];
  EXPECT_EQ(plat_open_temp_beside(path("target").c_str(), "wb", tiny, sizeof tiny), nullptr);
  EXPECT_STREQ(tiny, "");
}

TEST_F(FileTest, OpenFindsAndCreatesCaseBlind) {
  ASSERT_EQ(make_dir(path("Lists")), 0);
  write_file(path("Lists/NodeList.126"), "old\r\n");
  EXPECT_EQ(read_all(path("LISTS/nodelist.126"), "rt"), "old\n");

  // Writing under another case replaces the existing file.
  PlatFile *f = plat_open(path("lists/NODELIST.126").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(plat_puts(f, "new"), 0);
  EXPECT_EQ(plat_close(f), 0);
  EXPECT_EQ(read_file(path("Lists/NodeList.126")), "new");
  // On a case-sensitive file system a second entry could exist beside the first, which reading the
  // old name alone would not show.
  EXPECT_FALSE(holds_entry(path("Lists"), "NODELIST.126"));

  // A new name in a wrong-case directory goes into that directory.
  f = plat_open(path("LISTS\\fresh.txt").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(plat_close(f), 0);
  EXPECT_TRUE(file_exists(path("Lists/fresh.txt")));
}

// The disk table's own calls, and how often an open asked the disk to
// describe a path or list a directory.
PlatDisk g_real_disk;
int g_asked = 0;
int path_info_counted(const char *path, bool follow_links, PlatFileInfo *info) {
  ++g_asked;
  return g_real_disk.path_info(path, follow_links, info);
}
PlatDirList *open_dir_counted(const char *path) {
  ++g_asked;
  return g_real_disk.open_dir(path);
}

// A name that is exact is opened to read without a look at the disk
// before it (no description, no listing); what the open told of the file
// is kept, so that its size and time need no second look either. A name
// in other letters is still found.
TEST_F(FileTest, AnExactNameIsOpenedAtOnceAndDescribedByItsOpen) {
  write_file(path("NODELIST.126"), "a list\r\n");
  PlatFileInfo before;
  ASSERT_EQ(0, plat_disk.path_info(path("NODELIST.126").c_str(), true, &before));
  g_real_disk = plat_disk;
  plat_disk.path_info = path_info_counted;
  plat_disk.open_dir = open_dir_counted;
  g_asked = 0;
  PlatFile *f = plat_open(path("NODELIST.126").c_str(), "rt");
  const int asked = g_asked;
  PlatFile *other_letters = plat_open(path("nodelist.126").c_str(), "rb");
  plat_disk_reset();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(0, asked);
  const PlatFileInfo &opened = plat_opened_info(f);
  EXPECT_TRUE(opened.is_regular);
  EXPECT_EQ(8, opened.size);
  EXPECT_EQ(before.changed_ns, opened.changed_ns);
  EXPECT_EQ(plat_close(f), 0);
  ASSERT_NE(other_letters, nullptr);
  EXPECT_EQ(plat_close(other_letters), 0);
}

// The hidden file beside a name that does not exist yet is made without
// a listing: only the directory is found case-blind.
TEST_F(FileTest, TempBesideAMissingNameListsNothing) {
  char temp[512];
  g_real_disk = plat_disk;
  plat_disk.open_dir = open_dir_counted;
  g_asked = 0;
  PlatFile *f = plat_open_temp_beside(path("NODELIST.133").c_str(), "wb", temp, sizeof temp);
  const int listed = g_asked;
  plat_disk_reset();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(plat_close(f), 0);
  EXPECT_EQ(0, listed);
}

// A file open in razozaz denies nothing: another program may read it,
// write it and delete it meanwhile.
TEST_F(FileTest, OpenFileDeniesNoneReadingWritingOrDeleting) {
  write_file(path("shared"), "abc");
  PlatFile *f = plat_open(path("shared").c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_file(path("shared")), "abc");
  write_file(path("shared"), "xyz");
  char got[4] = "";
  // Nothing was buffered at the open, so this first read fetches the bytes written meanwhile.
  EXPECT_EQ(plat_read(f, got, 3), 3u);
  EXPECT_STREQ(got, "xyz");
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::remove(path("shared"), ec)) << ec.message();
  EXPECT_EQ(plat_close(f), 0);
  EXPECT_FALSE(file_exists(path("shared")));
}

}  // namespace

namespace {

// A copy of the table from before the replacement; calling through plat_disk.read instead would
// make counting_read call itself.
PlatDisk disk_before_count;
long long bytes_asked = 0;

// Counts the bytes every read asks the disk for.
long long counting_read(int fd, void *buf, size_t n) {
  // Counts the bytes requested, not those delivered, so a whole buffer asked for at the end of the
  // file counts in full.
  bytes_asked += static_cast<long long>(n);
  return disk_before_count.read(fd, buf, n);
}

}  // namespace

// The first line of a large file costs one page from the disk, and the
// reads after it still take whole buffers.
TEST_F(FileTest, FirstLineOfALargeFileReadsOnePage) {
  std::string big = "first line\r\n" + std::string(3 * kPlatFileBuffer, 'x');
  write_file(path("f"), big);
  disk_before_count = plat_disk;
  plat_disk.read = counting_read;
  bytes_asked = 0;
  PlatFile *f = plat_open(path("f").c_str(), "rt");
  ASSERT_NE(f, nullptr);
  char line[255];
  ASSERT_NE(plat_gets(f, line, sizeof line), nullptr);
  EXPECT_STREQ(line, "first line\n");
  EXPECT_LE(bytes_asked, static_cast<long long>(kPlatFirstRead));
  std::string rest = read_rest(f, 100000);
  plat_close(f);
  plat_disk_reset();
  EXPECT_EQ(rest.size(), big.size() - 12);
  // After the first page 782348 bytes remain: two full buffers, a third read of 258060 bytes, and
  // a fourth that finds the end. Those four requests are what the bound allows.
  EXPECT_LE(bytes_asked, static_cast<long long>(kPlatFirstRead + 4 * kPlatFileBuffer));
}
