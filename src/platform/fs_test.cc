#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "disk.h"
#include "fs.h"
#include "scratch.h"

namespace {

class FsTest : public ::testing::Test {
 protected:
  void TearDown() override { plat_disk_reset(); }
  std::string at(const std::string &name) const { return dir_.at(name); }
  ScratchDir dir_;
};

TEST_F(FsTest, AccessTellsMissingFromDeniedEvenForRoot) {
  write_file(at("rw"), "x");
  write_file(at("ro"), "x");
  ASSERT_EQ(change_mode(at("ro"), 0444), 0);
  write_file(at("plain"), "x");
  struct Case {
    std::string path;
    int mode;
    PlatAccess expected;
  };
  const std::vector<Case> cases = {
      {at("rw"), kAccessExists, kAccessOk},
      {at("rw"), kAccessReadWrite, kAccessOk},
      {at("RW"), kAccessWrite, kAccessOk},
      {at("ro"), kAccessExists, kAccessOk},
      {at("ro"), kAccessRead, kAccessOk},
      {at("ro"), kAccessWrite, kAccessDenied},
      {at("RO"), kAccessReadWrite, kAccessDenied},
      {at("missing"), kAccessExists, kAccessMissing},
      {at("missing"), kAccessWrite, kAccessMissing},
      {at("no_dir/file"), kAccessRead, kAccessMissing},
      {at("plain/file"), kAccessExists, kAccessMissing},  // a file where a directory should be
  };
  for (const Case &c : cases) {
    EXPECT_EQ(plat_access(c.path.c_str(), c.mode), c.expected) << c.path << " mode " << c.mode;
  }
}

TEST_F(FsTest, RemoveAndExistsFindNamesCaseBlind) {
  ASSERT_EQ(make_dir(at("Dir")), 0);
  write_file(at("Dir/NodeList.5"), "x");
  EXPECT_TRUE(plat_file_exists(at("dir/NODELIST.5").c_str()));
  EXPECT_TRUE(plat_file_exists(at("DIR\\nodelist.5").c_str()));
  EXPECT_FALSE(plat_file_exists(at("Dir").c_str()));  // a directory is no file
  EXPECT_FALSE(plat_file_exists(at("Dir/NodeList.6").c_str()));

  EXPECT_EQ(plat_remove(at("DIR/NODELIST.5").c_str()), 0);
  EXPECT_FALSE(file_exists(at("Dir/NodeList.5")));
  EXPECT_EQ(plat_remove(at("Dir/NodeList.5").c_str()), -1);
}

TEST_F(FsTest, RenameFindsTheSourceAndReplacesTheTargetCaseBlind) {
  write_file(at("Temp.Tmp"), "new");
  write_file(at("NodeList.12"), "old");
  EXPECT_EQ(plat_rename(at("TEMP.TMP").c_str(), at("NODELIST.12").c_str()), 0);
  EXPECT_FALSE(file_exists(at("Temp.Tmp")));
  EXPECT_FALSE(holds_entry(dir_.path(), "NODELIST.12"));
  EXPECT_EQ(read_file(at("NodeList.12")), "new");

  // A target that does not exist yet gets the name as given.
  EXPECT_EQ(plat_rename(at("nodelist.12").c_str(), at("Fresh.Name").c_str()), 0);
  EXPECT_EQ(read_file(at("Fresh.Name")), "new");
  EXPECT_EQ(plat_rename(at("missing").c_str(), at("other").c_str()), -1);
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
  write_file(at("a"), "x");
  plat_disk.rename = failing_rename;
  plat_disk.unlink = failing_unlink;
  EXPECT_EQ(plat_rename(at("a").c_str(), at("b").c_str()), -1);
  EXPECT_EQ(plat_remove(at("a").c_str()), -1);
  plat_disk_reset();
  EXPECT_EQ(read_file(at("a")), "x");
  EXPECT_FALSE(file_exists(at("b")));
}

}  // namespace
