#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "os.h"
#include "path.h"
#include "scratch.h"

namespace {

// Fills a scratch directory with a file, a directory with a file in it
// and, where there are links, a link to a file outside it.
void fill(const std::string &scratch, const std::string &outside) {
  write_file(scratch + "NODELIST.001", "a list\n");
  make_dir(scratch + "deeper");
  write_file(scratch + "deeper/NODELIST.002", "a deeper list\n");
  if (kPlatShell == kShellPosix) {
    ASSERT_EQ(0, make_symlink(outside, scratch + "link"));
  }
}

// A scratch directory is made empty, even over what a former run of the
// same process number left, and goes whole; a link in it is removed,
// never what it points to.
TEST(ScratchDirTest, IsMadeEmptyAndRemovedWholeWithoutFollowingLinks) {
  ScratchDir dir;
  const std::string outside = dir.at("outside.txt");
  write_file(outside, "stays\n");
  char scratch[512];
  std::string parent = dir.path() + "/";
  ASSERT_TRUE(plat_make_scratch_dir(parent.c_str(), "unpack", scratch, sizeof scratch));
  const std::string expected = "razozaz-unpack." + std::to_string(plat_os_process_id());
  EXPECT_EQ(native_path(parent + expected) + kPlatSeparator, native_path(scratch));
  fill(scratch, outside);
  ASSERT_TRUE(plat_make_scratch_dir(parent.c_str(), "unpack", scratch, sizeof scratch));
  EXPECT_TRUE(names_in(scratch).empty());
  fill(scratch, outside);
  EXPECT_TRUE(plat_remove_tree(scratch));
  EXPECT_EQ((std::vector<std::string>{"outside.txt"}), names_in(dir.path()));
  EXPECT_EQ("stays\n", read_file(outside));
  EXPECT_TRUE(plat_remove_tree(scratch)) << "nothing left to remove is no failure";
}

// What runs that no longer run left is cleared, and so is one of this
// process's number (a former run's, as numbers come round again); one of
// a process that runs stays, and so do other purposes' and other names.
TEST(ScratchDirTest, StaleOnesAreClearedAndThoseOfRunningProcessesStay) {
  ScratchDir dir;
  const std::string own = "razozaz-unpack." + std::to_string(plat_os_process_id());
  std::vector<std::string> stay = {"razozaz-pack.999999999", "razozaz-unpack.x", "unpack.5"};
  if (kPlatShell == kShellPosix) stay.push_back("razozaz-unpack.1");
  for (const std::string &name : stay) make_dir(dir.at(name));
  for (const std::string &name : {own, std::string("razozaz-unpack.999999999")}) {
    make_dir(dir.at(name));
    write_file(dir.at(name + "/NODELIST.001"), "a list\n");
  }
  std::string parent = dir.path() + "/";
  plat_remove_stale_scratch(parent.c_str(), "unpack");
  std::vector<std::string> left = names_in(dir.path());
  std::sort(left.begin(), left.end());
  std::sort(stay.begin(), stay.end());
  EXPECT_EQ(stay, left);
}

}  // namespace
