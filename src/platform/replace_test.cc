#include "replace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "disk.h"
#include "file.h"
#include "scratch.h"

namespace {

int g_rename_errno = 0;
int g_renames = 0;

// Refuses the first rename with g_rename_errno, as a disk or another
// program would, and lets later ones through.
int refusing_rename(const char *from, const char *to) {
  if (g_renames++ > 0) return plat_system_disk().rename(from, to);
  errno = g_rename_errno;
  return -1;
}

// Writes text through a replacement of target and commits it.
bool replace_with(const std::string &target, const std::string &text) {
  PlatReplace r;
  if (!plat_replace_begin(&r, target.c_str(), "wb")) return false;
  plat_write(r.file, text.data(), text.size());
  if (!plat_replace_finish(&r, false)) return false;
  return plat_replace_commit(&r, target.c_str());
}

// replace_with, with its first rename refused with the error refused.
bool replace_refusing_first_rename(const std::string &target, const std::string &text,
                                   int refused) {
  g_rename_errno = refused;
  g_renames = 0;
  plat_disk.rename = refusing_rename;
  bool committed = replace_with(target, text);
  plat_disk_reset();
  return committed;
}

// Only a rename between file systems is done through a copy: one refused
// for any other reason (a virus scanner holding the file, access denied)
// fails and leaves the target and its directory as they were.
TEST(ReplaceTest, RenameRefusedForAnotherReasonChangesNothing) {
  ScratchDir dir;
  const std::string target = dir.at("NODELIST.012");
  write_file(target, "old list\n");
  for (int refused : {EACCES, EBUSY, EPERM}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(replace_refusing_first_rename(target, "new list\n", refused));
    EXPECT_EQ("old list\n", read_file(target));
    EXPECT_EQ(std::vector<std::string>{"NODELIST.012"}, names_in(dir.path()));
  }
  // Across file systems the copy beside the target takes its place.
  EXPECT_TRUE(replace_refusing_first_rename(target, "new list\n", EXDEV));
  EXPECT_EQ("new list\n", read_file(target));
  EXPECT_EQ(std::vector<std::string>{"NODELIST.012"}, names_in(dir.path()));
}

// An exclusive create of a name that is taken fails with EEXIST and
// leaves the file that bears it alone.
TEST(DiskTest, ExclusiveCreateOfAnExistingNameFailsAndKeepsTheFile) {
  ScratchDir dir;
  const std::string path = dir.at("taken");
  write_file(path, "kept\n");
  errno = 0;
  int fd = plat_disk.open(path.c_str(), kDiskWrite | kDiskCreate | kDiskExclusive | kDiskTruncate);
  EXPECT_EQ(-1, fd);
  EXPECT_EQ(EEXIST, errno);
  if (fd >= 0) plat_disk.close(fd);
  EXPECT_EQ("kept\n", read_file(path));
  fd = plat_disk.open(dir.at("free").c_str(), kDiskWrite | kDiskCreate | kDiskExclusive);
  EXPECT_GE(fd, 0);
  if (fd >= 0) {
    EXPECT_EQ(0, plat_disk.close(fd));
  }
}

}  // namespace
