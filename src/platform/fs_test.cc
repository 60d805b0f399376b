#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "disk.h"
#include "fs.h"
#include "scratch.h"
#include "scratch_test.h"

namespace {

class FsTest : public ScratchTest {};

TEST_F(FsTest, AccessTellsMissingFromDeniedEvenForRoot) {
  write_file(path("rw"), "x");
  write_file(path("ro"), "x");
  // With 0444 no write bit is left, so plat_access refuses at info.read_only, before it asks the
  // disk. Mode 6 holds the write bit (6 & 2 is 2), so kAccessReadWrite is refused there too.
  ASSERT_EQ(change_mode(path("ro"), 0444), 0);
  write_file(path("plain"), "x");
  struct Case {
    std::string path;
    int mode;
    PlatAccess expected;
  };
  const std::vector<Case> cases = {
      {path("rw"), kAccessExists, kAccessOk},
      {path("rw"), kAccessReadWrite, kAccessOk},
      {path("RW"), kAccessWrite, kAccessOk},
      {path("ro"), kAccessExists, kAccessOk},
      {path("ro"), kAccessRead, kAccessOk},
      {path("ro"), kAccessWrite, kAccessDenied},
      {path("RO"), kAccessReadWrite, kAccessDenied},
      {path("missing"), kAccessExists, kAccessMissing},
      {path("missing"), kAccessWrite, kAccessMissing},
      {path("no_dir/file"), kAccessRead, kAccessMissing},
      {path("plain/file"), kAccessExists, kAccessMissing},  // a file where a directory should be
  };
  for (const Case &c : cases) {
    EXPECT_EQ(plat_access(c.path.c_str(), c.mode), c.expected) << c.path << " mode " << c.mode;
  }
}

// The errno that the failing disk call of a case gives.
int g_access_errno = 0;
int access_failing(const char *, unsigned) {
  errno = g_access_errno;
  return -1;
}
int path_info_failing(const char *, bool, PlatFileInfo *) {
  errno = g_access_errno;
  return -1;
}

// A file that another program holds may be let go (a wait can help); what
// the system refuses this user, or a failing disk, no wait changes.
TEST_F(FsTest, AccessTellsAFileHeldFromOneRefused) {
  write_file(path("file"), "x");
  struct Case {
    bool describing;  // the file's description fails, not the access call
    int error;
    PlatAccess expected;
  };
  const Case cases[] = {
      {false, EBUSY, kAccessDenied},   {false, ETXTBSY, kAccessDenied},
      {false, EACCES, kAccessRefused}, {false, EPERM, kAccessRefused},
      {false, EIO, kAccessRefused},    {true, EACCES, kAccessRefused},
      {true, EBUSY, kAccessDenied},
  };
  for (const Case &c : cases) {
    g_access_errno = c.error;
    if (c.describing)
      plat_disk.path_info = path_info_failing;
    else
      plat_disk.access = access_failing;
    errno = 0;
    EXPECT_EQ(c.expected, plat_access(path("file").c_str(), kAccessRead))
        << c.error << (c.describing ? " describing" : "");
    EXPECT_EQ(c.error, errno);
    plat_disk_reset();
  }
  errno = 0;
  EXPECT_EQ(kAccessRefused, plat_access(path(std::string(5000, 'n')).c_str(), kAccessRead));
  EXPECT_EQ(ENAMETOOLONG, errno);
}

TEST_F(FsTest, RemoveAndExistsFindNamesCaseBlind) {
  ASSERT_EQ(make_dir(path("Dir")), 0);
  write_file(path("Dir/NodeList.5"), "x");
  EXPECT_TRUE(plat_file_exists(path("dir/NODELIST.5").c_str()));
  EXPECT_TRUE(plat_file_exists(path("DIR\\nodelist.5").c_str()));
  EXPECT_FALSE(plat_file_exists(path("Dir").c_str()));  // a directory is no file
  EXPECT_FALSE(plat_file_exists(path("Dir/NodeList.6").c_str()));

  EXPECT_EQ(plat_remove(path("DIR/NODELIST.5").c_str()), 0);
  EXPECT_FALSE(file_exists(path("Dir/NodeList.5")));
  // The first call took the entry away, so unlink now has nothing to delete and fails.
  EXPECT_EQ(plat_remove(path("Dir/NodeList.5").c_str()), -1);
}

TEST_F(FsTest, RenameFindsTheSourceAndReplacesTheTargetCaseBlind) {
  write_file(path("Temp.Tmp"), "new");
  write_file(path("NodeList.12"), "old");
  EXPECT_EQ(plat_rename(path("TEMP.TMP").c_str(), path("NODELIST.12").c_str()), 0);
  EXPECT_FALSE(file_exists(path("Temp.Tmp")));
  // Looks for the exact spelling: the rename must land on the existing NodeList.12, not add a
  // second entry beside it.
  EXPECT_FALSE(holds_entry(dir_.path(), "NODELIST.12"));
  EXPECT_EQ(read_file(path("NodeList.12")), "new");

  // A target that does not exist yet gets the name as given.
  EXPECT_EQ(plat_rename(path("nodelist.12").c_str(), path("Fresh.Name").c_str()), 0);
  EXPECT_EQ(read_file(path("Fresh.Name")), "new");
  EXPECT_EQ(plat_rename(path("missing").c_str(), path("other").c_str()), -1);
}

// A target that finds the source itself gives the file the target's
// letters, found case-blind in any of its components.
TEST_F(FsTest, RenameToTheSourceInOtherLettersChangesThem) {
  ASSERT_EQ(make_dir(path("Temp")), 0);
  write_file(path("Temp/TQWNET.360"), "the list");
  EXPECT_EQ(plat_rename(path("temp/TQWNET.360").c_str(), path("TEMP/tqwnet.360").c_str()), 0);
  EXPECT_EQ(std::vector<std::string>{"tqwnet.360"}, names_in(path("Temp")));
  EXPECT_EQ(read_file(path("Temp/tqwnet.360")), "the list");
  EXPECT_EQ(plat_rename(path("Temp/tqwnet.360").c_str(), path("Temp/tqwnet.360").c_str()), 0);
  EXPECT_EQ(std::vector<std::string>{"tqwnet.360"}, names_in(path("Temp")));
  // Named in the letters it is to get, a file of other letters gets them.
  write_file(path("Temp/NODELIST.002"), "another");
  EXPECT_EQ(plat_rename(path("Temp/nodelist.002").c_str(), path("Temp/nodelist.002").c_str()), 0);
  EXPECT_EQ((std::vector<std::string>{"nodelist.002", "tqwnet.360"}), names_in(path("Temp")));
#if !defined(_WIN32)
  // Where two names differ in their letters alone, each is a file of its
  // own: the one named replaces the other, and a wildcard in a name is a
  // letter like any other.
  ASSERT_EQ(make_dir(path("Wild")), 0);
  write_file(path("Wild/a?b.1"), "the list");
  write_file(path("Wild/AXB.1"), "another");
  write_file(path("Wild/A?B.1"), "a third");
  ASSERT_EQ(plat_rename(path("Wild/a?b.1").c_str(), path("Wild/A?B.1").c_str()), 0);
  EXPECT_EQ((std::vector<std::string>{"A?B.1", "AXB.1"}), names_in(path("Wild")));
  EXPECT_EQ(read_file(path("Wild/A?B.1")), "the list");
#endif
}

int failing_rename(const char *, const char *) {
  errno = EIO;
  return -1;
}
int failing_unlink(const char *) {
  errno = EIO;
  return -1;
}

TEST_F(FsTest, FailingDiskCallsAreReported) {
  write_file(path("a"), "x");
  plat_disk.rename = failing_rename;
  plat_disk.unlink = failing_unlink;
  EXPECT_EQ(plat_rename(path("a").c_str(), path("b").c_str()), -1);
  EXPECT_EQ(plat_remove(path("a").c_str()), -1);
  // The table is global, so the failing calls would otherwise stay in force beyond this point.
  plat_disk_reset();
  EXPECT_EQ(read_file(path("a")), "x");
  EXPECT_FALSE(file_exists(path("b")));
}

}  // namespace
