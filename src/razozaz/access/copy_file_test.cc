#include "shared_open.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "config_info.h"
#include "disk.h"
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
  void SetUp() override { CI.SharedFileTimeOut = 5; }
  void TearDown() override {
    plat_disk_reset();
    CI.SharedFileTimeOut = 0;
  }
  ScratchDir dir;
};

}  // namespace

TEST_F(CopyFileTest, CopiesEveryByteAcrossBlockBoundaries) {
  for (size_t size : {0, 1, 4096, 8192, 8193, 65536, 65537, 300000}) {
    const std::string content = random_content(size, static_cast<unsigned>(size));
    const std::string source = dir.at("src" + std::to_string(size));
    const std::string destination = dir.at("dst" + std::to_string(size));
    write_file(source, content);
    write_file(destination, "old contents that are longer than some sources\n");
    EXPECT_EQ(kCopyMade, CopyFile(source.c_str(), destination.c_str())) << size;
    // Compared whole but not printed: a failure would dump binary blobs.
    EXPECT_TRUE(content == read_file(destination)) << size;
    EXPECT_TRUE(content == read_file(source)) << size;
  }
  EXPECT_EQ(kCopyMade, CopyFile(dir.at("src1").c_str(), dir.at("fresh").c_str()));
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
    EXPECT_EQ(kCopyMade, CopyFile(c.source.c_str(), c.destination.c_str())) << c.destination;
    EXPECT_TRUE(content == read_file(list)) << c.destination;
    EXPECT_EQ(inode, inode_of(list)) << c.destination;
    EXPECT_EQ(inode, inode_of(dir.at("hard.126"))) << c.destination;
    EXPECT_TRUE(fs::is_symlink(dir.at("soft.126"))) << c.destination;
  }
  EXPECT_EQ((std::set<std::string>{"nodelist.126", "hard.126", "soft.126"}), entries(dir.path()));
}

TEST_F(CopyFileTest, MissingSourceChangesNothing) {
  write_file(dir.at("dest.126"), "the good list\n");
  EXPECT_EQ(kCopyFailed, CopyFile(dir.at("missing").c_str(), dir.at("dest.126").c_str()));
  EXPECT_EQ(kCopyFailed, CopyFile(dir.at("missing").c_str(), dir.at("new.126").c_str()));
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
    const CopyResult result = CopyFile(source.c_str(), destination.c_str());
    plat_disk_reset();
    EXPECT_EQ(kCopyFailed, result) << f.name;
    EXPECT_TRUE(old_list == read_file(destination)) << f.name;
    EXPECT_EQ((std::set<std::string>{"source", "dest.126"}), entries(dir.path())) << f.name;
  }
}

// A read-only destination is waited for up to the time-out and then left
// as it is.
TEST_F(CopyFileTest, ReadOnlyDestinationIsNotReplaced) {
  CI.SharedFileTimeOut = 1;
  const std::string destination = dir.at("dest.126");
  write_file(dir.at("source"), "new list\n");
  write_file(destination, "old list\n");
  ASSERT_EQ(0, change_mode(destination, 0444));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kCopyFailed, CopyFile(dir.at("source").c_str(), destination.c_str()));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ("old list\n", read_file(destination));
  EXPECT_EQ((std::set<std::string>{"source", "dest.126"}), entries(dir.path()));
}

TEST_F(CopyFileTest, MissingDestinationDirectoryFails) {
  write_file(dir.at("source"), "new list\n");
  EXPECT_EQ(kCopyFailed, CopyFile(dir.at("source").c_str(), dir.at("nodir/dest.126").c_str()));
  EXPECT_FALSE(file_exists(dir.at("nodir")));
}
