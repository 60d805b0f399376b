#include "shared_open.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "disk.h"
#include "nodelist_fixture.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

// Bytes that text mode would change (CR, LF, 0x1A) among random ones.
std::string random_content(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto &c : s) c = static_cast<char>(gen());
  if (n >= 3) {
    s[0] = '\r';
    s[1] = '\n';
    s[2] = 0x1A;
  }
  return s;
}

// Names of every entry in a directory, hidden ones included.
std::set<std::string> entries(const std::string &dir) {
  std::set<std::string> names;
  for (const auto &e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The number by which the file system knows the file at path.
unsigned long long inode_of(const std::string &path) {
  PlatFileInfo info{};
  EXPECT_EQ(0, plat_disk.path_info(path.c_str(), true, &info)) << path;
  return info.file_id;
}

// Disk faults: writes that fail once a number of bytes went through, and
// closes or renames that fail.
size_t g_write_budget = 0;

long long write_until_full(int fd, const void *buf, size_t n) {
  if (n > g_write_budget) {
    errno = ENOSPC;
    return -1;
  }
  g_write_budget -= n;
  return plat_system_disk().write(fd, buf, n);
}

int close_failing(int fd) {
  plat_system_disk().close(fd);
  errno = EIO;
  return -1;
}

int rename_failing(const char *, const char *) {
  errno = EIO;
  return -1;
}

class CopyFileTest : public ::testing::Test {
 protected:
  void TearDown() override { plat_disk_reset(); }
  ScratchDir dir;
  int32_t wait = 5;  // seconds a copy waits for a file another program holds
};

}  // namespace

TEST_F(CopyFileTest, CopiesEveryByteAcrossBlockBoundaries) {
  for (size_t size : {0, 1, 4096, 8192, 8193, 65536, 65537, 300000}) {
    const std::string content = random_content(size, static_cast<unsigned>(size));
    const std::string source = dir.at("src" + std::to_string(size));
    const std::string destination = dir.at("dst" + std::to_string(size));
    write_file(source, content);
    write_file(destination, "old contents that are longer than some sources\n");
    EXPECT_EQ(kCopyMade, CopyFile(source.c_str(), destination.c_str(), wait)) << size;
    // Compared whole but not printed: a failure would dump binary blobs.
    EXPECT_TRUE(content == read_file(destination)) << size;
    EXPECT_TRUE(content == read_file(source)) << size;
  }
  EXPECT_EQ(kCopyMade, CopyFile(dir.at("src1").c_str(), dir.at("fresh").c_str(), wait));
  EXPECT_EQ(random_content(1, 1), read_file(dir.at("fresh")));
}

// Paths equal apart from case, or two paths to one file, are one file:
// nothing is copied, so the file is neither emptied nor replaced.
TEST_F(CopyFileTest, CopyOntoItselfLeavesTheFileAlone) {
  const std::string content = random_content(10000, 7);
  const std::string list = dir.at("nodelist.126");
  write_file(list, content);
  SKIP_ON_WINDOWS("needs a symbolic link");
  ASSERT_EQ(0, make_hard_link(list, dir.at("hard.126")));
  ASSERT_EQ(0, make_symlink(list, dir.at("soft.126")));
  const unsigned long long inode = inode_of(list);
  dir.enter();
  struct Case {
    std::string source, destination;
  } cases[] = {
      {list, dir.at("NODELIST.126")},
      {"nodelist.126", list},
      {list, "./nodelist.126"},
      {list, dir.at("hard.126")},
      {dir.at("hard.126"), list},
      {list, dir.at("soft.126")},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(kCopyMade, CopyFile(c.source.c_str(), c.destination.c_str(), wait)) << c.destination;
    EXPECT_TRUE(content == read_file(list)) << c.destination;
    EXPECT_EQ(inode, inode_of(list)) << c.destination;
    EXPECT_EQ(inode, inode_of(dir.at("hard.126"))) << c.destination;
    EXPECT_TRUE(fs::is_symlink(dir.at("soft.126"))) << c.destination;
  }
  EXPECT_EQ((std::set<std::string>{"nodelist.126", "hard.126", "soft.126"}), entries(dir.path()));
}

TEST_F(CopyFileTest, MissingSourceChangesNothing) {
  write_file(dir.at("dest.126"), "the good list\n");
  EXPECT_EQ(kCopyFailed, CopyFile(dir.at("missing").c_str(), dir.at("dest.126").c_str(), wait));
  EXPECT_EQ(kCopyFailed, CopyFile(dir.at("missing").c_str(), dir.at("new.126").c_str(), wait));
  EXPECT_EQ("the good list\n", read_file(dir.at("dest.126")));
  EXPECT_EQ(std::set<std::string>{"dest.126"}, entries(dir.path()));
}

// A failing disk at any step leaves the destination byte for byte as it
// was, and no temporary file behind.
TEST_F(CopyFileTest, FailedCopyKeepsTheDestination) {
  const std::string source = dir.at("source");
  const std::string destination = dir.at("dest.126");
  const std::string old_list = random_content(5000, 11);
  write_file(source, random_content(200000, 12));
  struct Fault {
    const char *name;
    size_t write_budget;  // bytes that may be written; SIZE_MAX: no limit
    bool close_fails;
    bool rename_fails;
  } faults[] = {
      {"write fails at once", 0, false, false},
      {"write fails part-way", 70000, false, false},
      {"close fails", SIZE_MAX, true, false},
      {"rename fails", SIZE_MAX, false, true},
  };
  for (const Fault &f : faults) {
    write_file(destination, old_list);
    g_write_budget = f.write_budget;
    plat_disk.write = write_until_full;
    if (f.close_fails) plat_disk.close = close_failing;
    if (f.rename_fails) plat_disk.rename = rename_failing;
    const CopyResult result = CopyFile(source.c_str(), destination.c_str(), wait);
    plat_disk_reset();
    EXPECT_EQ(kCopyFailed, result) << f.name;
    EXPECT_TRUE(old_list == read_file(destination)) << f.name;
    EXPECT_EQ((std::set<std::string>{"source", "dest.126"}), entries(dir.path())) << f.name;
  }
}

// A read-only destination is waited for up to the time-out and then left
// as it is.
TEST_F(CopyFileTest, ReadOnlyDestinationIsNotReplaced) {
  wait = 1;
  const std::string destination = dir.at("dest.126");
  write_file(dir.at("source"), "new list\n");
  write_file(destination, "old list\n");
  ASSERT_EQ(0, change_mode(destination, 0444));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kCopyFailed, CopyFile(dir.at("source").c_str(), destination.c_str(), wait));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ("old list\n", read_file(destination));
  EXPECT_EQ((std::set<std::string>{"source", "dest.126"}), entries(dir.path()));
}

TEST_F(CopyFileTest, MissingDestinationDirectoryFails) {
  write_file(dir.at("source"), "new list\n");
  EXPECT_EQ(kCopyFailed, CopyFile(dir.at("source").c_str(), dir.at("nodir/dest.126").c_str(), wait));
  EXPECT_FALSE(file_exists(dir.at("nodir")));
}

namespace {

// A source that is a link (to a file outside the setup, or dangling) or a
// pipe is not copied, and the copy does not wait for a pipe's writer.
TEST_F(CopyFileTest, LinksAndPipesAreNotCopied) {
  SKIP_ON_WINDOWS("needs symbolic links and pipes");
  write_file(dir.at("secret"), "not for the temp directory\n");
  ASSERT_EQ(0, make_symlink(dir.at("secret"), dir.at("NODEDIFF.004")));
  ASSERT_EQ(0, make_symlink(dir.at("gone"), dir.at("NODEDIFF.011")));
  ASSERT_EQ(0, make_fifo(dir.at("NODEDIFF.018")));
  make_dir(dir.at("temp"));
  for (const char *name : {"NODEDIFF.004", "NODEDIFF.011", "NODEDIFF.018"}) {
    SCOPED_TRACE(name);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kCopyFailed,
              CopyFile(dir.at(name).c_str(), dir.at(std::string("temp/") + name).c_str(), wait));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
  EXPECT_TRUE(entries(dir.at("temp")).empty());
}

#if !defined(_WIN32)
// The copy is open to no more users than the source, nor than the umask
// allows, and keeps the source's modification time; its owner may write
// it even when no one may write the source.
TEST_F(CopyFileTest, CopyKeepsTheTimeAndIsNoWiderThanTheSource) {
  SKIP_ON_WINDOWS("permission bits are POSIX's");
  struct Case {
    unsigned source_mode, umask_bits, copy_mode;
  } cases[] = {{0600, 022, 0600}, {0640, 022, 0640}, {0644, 077, 0600}, {0666, 002, 0664},
               {0444, 022, 0644}, {0400, 022, 0600}, {0440, 077, 0600}};
  const std::string source = dir.at("source");
  write_file(source, "the list\n");
  const auto then = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  fs::last_write_time(source, then);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.source_mode);
    ASSERT_EQ(0, change_mode(source, c.source_mode));
    mode_t old = umask(static_cast<mode_t>(c.umask_bits));
    CopyResult copied = CopyFile(source.c_str(), dir.at("copy").c_str(), wait);
    umask(old);
    ASSERT_EQ(kCopyMade, copied);
    PlatFileInfo info{};
    ASSERT_EQ(0, plat_disk.path_info(dir.at("copy").c_str(), true, &info));
    EXPECT_EQ(c.copy_mode, info.mode);
    EXPECT_EQ(then, fs::last_write_time(dir.at("copy")));
    EXPECT_EQ("the list\n", read_file(dir.at("copy")));
    ASSERT_EQ(0, remove(dir.at("copy").c_str()));
  }
}
#endif

// Reads the CRC after " : " of a header line that holds "Day number".
bool test_header_crc(const char *first_line, uint16_t *crc) {
  const char *field = strstr(first_line, " : ");
  if (strstr(first_line, "Day number") == nullptr || field == nullptr) return false;
  *crc = static_cast<uint16_t>(strtoul(field + 3, nullptr, 10));
  return true;
}

// Only a list whose copied bytes match their own header's CRC reaches the
// destination; anything else leaves the destination and the directory as
// they were.
TEST_F(CopyFileTest, CheckedCopyInstallsOnlyWhatMatchedItsCrc) {
  const std::string good = make_nodelist(126, 1996, {",1,Lamplighter,Marrowick,Fenna,-,300,CM"});
  std::string damaged = good;
  damaged[damaged.size() - 3] ^= 1;
  std::string no_lf = good.substr(0, good.find('\n'));
  struct Case {
    const char *name;
    std::string list;
    CheckedCopy verdict;
  } cases[] = {
      {"good", good, kCheckedCopyMade},
      {"good, with a 0x1A and junk after its text", good + "\x1A junk", kCheckedCopyMade},
      {"a byte of the body changed", damaged, kCheckedCopyBadCrc},
      {"cut short", good.substr(0, good.size() - 5), kCheckedCopyBadCrc},
      {"header only, no line end", no_lf, kCheckedCopyNoHeader},
      {"first line no header", ";A junk\r\n" + good, kCheckedCopyNoHeader},
      {"header line running on longer than any header",
       good.substr(0, good.find('\r')) + std::string(5000, ' ') + good.substr(good.find('\r')),
       kCheckedCopyNoHeader},
      {"empty", "", kCheckedCopyNoHeader},
  };
  const std::string source = dir.at("NODELIST.126");
  const std::string destination = dir.at("dest.126");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write_file(source, c.list);
    write_file(destination, "the installed list\n");
    EXPECT_EQ(c.verdict, CopyCheckedList(source.c_str(), destination.c_str(), test_header_crc, wait));
    EXPECT_TRUE(read_file(destination) ==
                (c.verdict == kCheckedCopyMade ? c.list : "the installed list\n"));
    EXPECT_EQ((std::set<std::string>{"NODELIST.126", "dest.126"}), entries(dir.path()));
  }
  EXPECT_EQ(kCheckedCopyFailed,
            CopyCheckedList(dir.at("missing").c_str(), destination.c_str(), test_header_crc, wait));
}

}  // namespace
