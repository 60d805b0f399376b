#include "replace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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

// What the disk was asked, in order: "rename <to>" and "sync_dir <dir>",
// every separator written '/'.
std::vector<std::string> g_calls;
int g_sync_dir_errno = 0;

// path with every separator written '/'.
std::string slashed(std::string path) {
  for (char &c : path)
    if (c == '\\') c = '/';
  return path;
}

// Notes one call on a path.
void note(const char *call, const char *path) {
  g_calls.push_back(std::string(call) + " " + slashed(path));
}

// Renames and notes it.
int noting_rename(const char *from, const char *to) {
  note("rename", to);
  return plat_system_disk().rename(from, to);
}

// Notes the directory sync, and fails it with g_sync_dir_errno when set.
int noting_sync_dir(const char *path) {
  note("sync_dir", path);
  if (g_sync_dir_errno == 0) return plat_system_disk().sync_dir(path);
  errno = g_sync_dir_errno;
  return -1;
}

// Every rename that puts a file in place (a list, an archive, the record
// of the setup: all go through these helpers) is followed by a sync of the
// directory it is in; a failing sync fails the commit with the system's
// reason, and tells that the file is in place all the same.
TEST(ReplaceTest, EachCommitSyncsTheTargetsDirectoryAfterItsRename) {
  ScratchDir dir;
  make_dir(dir.at("sub"));
  const std::string target = dir.at("sub/NODELIST.012");
  write_file(target, "old list\n");
  plat_disk.rename = noting_rename;
  plat_disk.sync_dir = noting_sync_dir;
  for (int failing : {0, EIO}) {
    SCOPED_TRACE(failing);
    g_calls.clear();
    g_sync_dir_errno = failing;
    PlatReplace r;
    ASSERT_TRUE(plat_replace_begin(&r, target.c_str(), "wb"));
    plat_write(r.file, "new list\n", 9);
    ASSERT_TRUE(plat_replace_finish(&r, true));
    errno = 0;
    EXPECT_EQ(failing == 0, plat_replace_commit(&r, target.c_str()));
    EXPECT_EQ(failing != 0, r.unsynced);
    if (failing != 0) {
      EXPECT_EQ(failing, errno);
    }
    const std::string sub = slashed(target.substr(0, target.size() - strlen("NODELIST.012")));
    EXPECT_EQ((std::vector<std::string>{"rename " + slashed(target), "sync_dir " + sub}),
              g_calls);
    EXPECT_EQ("new list\n", read_file(target));
    EXPECT_EQ(std::vector<std::string>{"NODELIST.012"}, names_in(dir.at("sub")));
  }
  g_calls.clear();
  const std::string moved = dir.at("moved");
  EXPECT_EQ(kRenamedUnsynced, plat_rename_synced(target.c_str(), moved.c_str()));
  EXPECT_EQ((std::vector<std::string>{"rename " + slashed(moved),
                                      "sync_dir " + slashed(moved.substr(0, moved.size() - 5))}),
            g_calls);
  plat_disk_reset();
}

// Fails every sync with EIO, as a failing disk does.
int failing_sync(int) {
  errno = EIO;
  return -1;
}

// A file another program wrote (an archiver's archive) is synced where it
// lies, its bytes untouched; a failing sync or a missing file is a
// failure with the system's reason.
TEST(ReplaceTest, AFileAnotherProgramWroteIsSyncedAsItIs) {
  ScratchDir dir;
  const std::string path = dir.at("NODELIST.ZIP");
  write_file(path, "PK archive\r\n");
  EXPECT_TRUE(plat_sync_file(path.c_str()));
  EXPECT_EQ("PK archive\r\n", read_file(path));
  plat_disk.sync = failing_sync;
  errno = 0;
  EXPECT_FALSE(plat_sync_file(path.c_str()));
  EXPECT_EQ(EIO, errno);
  plat_disk_reset();
  EXPECT_EQ("PK archive\r\n", read_file(path));
  errno = 0;
  EXPECT_FALSE(plat_sync_file(dir.at("MISSING.ZIP").c_str()));
  EXPECT_EQ(ENOENT, errno);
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
