/*
 * Checks the path functions against real files in a scratch directory, and counts the disk calls
 * that resolving costs. The plain tests work on strings and output buffers, while the fixture
 * builds a small mixed-case tree on which names in other letters are resolved and compared. For
 * the counts, entries of the global plat_disk table are swapped for wrappers that add to a counter
 * and pass the call on. A test that swaps them must save the real pointers first, zero the
 * counters, and call plat_disk_reset before it ends, as the table is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "disk.h"
#include "os.h"
#include "path.h"
#include "scratch.h"

namespace {

TEST(PathTest, NativePathAndParts) {
  char p[] = "C:\\FIDO\\NODELIST.126";
  plat_native_path(p);
  EXPECT_EQ(p, native_path("C:/FIDO/NODELIST.126"));

  struct Case {
    const char *path;
    const char *dir;
    const char *file;
  };
  // In each row dir and file joined give path back unchanged: the split happens after the last
  // separator of either kind and converts none, so "mixed\dir/name" keeps both kinds.
  const std::vector<Case> cases = {
      {"a/b/NODELIST.126", "a/b/", "NODELIST.126"},
      {"in\\diffs\\NODEDIFF.A12", "in\\diffs\\", "NODEDIFF.A12"},
      {"mixed\\dir/name", "mixed\\dir/", "name"},
      {"bare.txt", "", "bare.txt"},
      {"/abs", "/", "abs"},
      {"dir/", "dir/", ""},
      {"", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    char dir[64];
    char file[64];
    ASSERT_TRUE(plat_dir_part(c.path, dir, sizeof dir));
    ASSERT_TRUE(plat_file_part(c.path, file, sizeof file));
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(file, c.file);
  }
  // Four bytes hold three characters and the terminating zero: "long/" needs six and "long" five,
  // so both fail, while "abc" fits exactly.
  char small[4];
  EXPECT_FALSE(plat_dir_part("long/name", small, sizeof small));
  EXPECT_STREQ(small, "");
  EXPECT_FALSE(plat_file_part("dir/long", small, sizeof small));
  EXPECT_TRUE(plat_file_part("dir/abc", small, sizeof small));
}

TEST(PathTest, AbsolutePathPutsTheCurrentDirectoryBeforeARelativeOne) {
  ScratchDir dir;
  dir.enter();
  char out[512];
  ASSERT_TRUE(plat_absolute_path("conf/razozaz.ini", out, sizeof out));
  EXPECT_EQ(native_path(std::filesystem::current_path().string() + "/conf/razozaz.ini"), out);
  ASSERT_TRUE(plat_absolute_path("/etc/razozaz.ini", out, sizeof out));
  EXPECT_EQ(native_path("/etc/razozaz.ini"), out);
  // The name alone has 11 characters, so it cannot fit whatever the current directory is; out must
  // then be empty, not cut short.
  char small[8];
  EXPECT_FALSE(plat_absolute_path("razozaz.ini", small, sizeof small));
  EXPECT_STREQ("", small);
}

// Gives each test a fresh tree with one file, Fido/InBound/NodeList.126, whose mixed case differs
// from both the upper-case and the lower-case spellings asked for.
class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(make_dir(dir_.at("Fido")), 0);
    ASSERT_EQ(make_dir(dir_.at("Fido/InBound")), 0);
    write_file(dir_.at("Fido/InBound/NodeList.126"), "x");
  }
  // A failed resolution is recorded without leaving the caller, so code after it that restores the
  // disk table still runs.
  std::string resolve(const std::string &path) {
    char out[512];
    EXPECT_TRUE(plat_resolve(path.c_str(), out, sizeof out)) << path;
    return out;
  }
  ScratchDir dir_;
};

TEST_F(ResolveTest, FindsEachComponentCaseBlind) {
  SKIP_ON_WINDOWS("names that differ in case; Windows finds them itself and keeps the case given");
  const std::string real = dir_.at("Fido/InBound/NodeList.126");
  const std::string root = dir_.path();
  struct Case {
    std::string given;
    std::string resolved;
  };
  // The "." and ".." components are copied without a lookup and not collapsed, so they reappear in
  // the result. A final separator leaves no last component to look for, which sends that row
  // through the component-by-component walk.
  const std::vector<Case> cases = {
      {real, real},
      {root + "/FIDO/inbound/NODELIST.126", real},
      {root + "\\fido\\INBOUND\\nodelist.126", real},
      {root + "/fido/./INBOUND/../InBound/nodelist.126", root + "/Fido/./InBound/../InBound/NodeList.126"},
      {root + "/fido/inbound/", root + "/Fido/InBound/"},
      // From the first component that matches nothing on, the path stays as given.
      {root + "/FIDO/inbound/NodeDiff.133", root + "/Fido/InBound/NodeDiff.133"},
      {root + "/FIDO/Missing/NODELIST.126", root + "/Fido/Missing/NODELIST.126"},
  };
  for (const Case &c : cases) EXPECT_EQ(resolve(c.given), native_path(c.resolved)) << c.given;
}

TEST_F(ResolveTest, RelativePathsAndTheExactNameFirst) {
  SKIP_ON_WINDOWS("names that differ in case; Windows finds them itself and keeps the case given");
  dir_.enter();
  EXPECT_EQ(resolve("fido\\inbound\\nodelist.126"), native_path("Fido/InBound/NodeList.126"));
  // A bare name has no directory part, so the current directory is listed and the result gets no
  // "./" in front.
  EXPECT_EQ(resolve("FIDO"), "Fido");
  // Two names that differ only in case: the exact one wins.
  write_file(dir_.at("Fido/InBound/NODELIST.126"), "y");
  // An exact name is found before any directory is listed, so the order in which the listing gives
  // the two names cannot matter.
  EXPECT_EQ(resolve("Fido/InBound/NODELIST.126"), native_path("Fido/InBound/NODELIST.126"));
  EXPECT_EQ(resolve("Fido/InBound/NodeList.126"), native_path("Fido/InBound/NodeList.126"));
  char small[8];
  EXPECT_FALSE(plat_resolve("fido/inbound/nodelist.126", small, sizeof small));
}

// Identity comes from device and file number, not content: "other" holds the same "x" as the real
// file and still differs from it.
TEST_F(ResolveTest, SameFileByDeviceAndInode) {
  const std::string real = dir_.at("Fido/InBound/NodeList.126");
  ASSERT_EQ(make_hard_link(real, dir_.at("hard")), 0);
  write_file(dir_.at("other"), "x");
  EXPECT_TRUE(plat_same_file(real.c_str(), dir_.at("FIDO/INBOUND/nodelist.126").c_str()));
  EXPECT_TRUE(plat_same_file(real.c_str(), dir_.at("HARD").c_str()));
  EXPECT_FALSE(plat_same_file(real.c_str(), dir_.at("other").c_str()));
  // A missing file cannot be described, so it is not the same file even as itself; plat_same_path
  // covers that case by comparing the text first.
  EXPECT_FALSE(plat_same_file(dir_.at("missing").c_str(), dir_.at("missing").c_str()));
  SKIP_ON_WINDOWS("needs a symbolic link");
  ASSERT_EQ(make_symlink(real, dir_.at("soft")), 0);
  EXPECT_TRUE(plat_same_file(dir_.at("soft").c_str(), real.c_str()));
}

// The disk table's own open_dir, and the listings made through it.
PlatDirList *(*g_real_open_dir)(const char *) = nullptr;
int g_listings = 0;
PlatDirList *counting_open_dir(const char *path) {
  ++g_listings;
  return g_real_open_dir(path);
}

// The disk table's own path_info, and the descriptions made through it.
int (*g_real_path_info)(const char *, bool, PlatFileInfo *) = nullptr;
int g_described = 0;
int counting_path_info(const char *path, bool follow_links, PlatFileInfo *info) {
  ++g_described;
  return g_real_path_info(path, follow_links, info);
}

// What a call asked of the disk: descriptions and listings.
struct Asked {
  int described;
  int listed;
};
// Runs call with both wrappers in place and returns what it cost. The real pointers are saved
// before the swap, as the wrappers call through them.
template <typename Call>
Asked asked_by(Call call) {
  g_real_open_dir = plat_disk.open_dir;
  g_real_path_info = plat_disk.path_info;
  plat_disk.open_dir = counting_open_dir;
  plat_disk.path_info = counting_path_info;
  g_listings = 0;
  g_described = 0;
  call();
  plat_disk_reset();
  return Asked{g_described, g_listings};
}

// A missing name in a directory that exists as named is looked for in
// that directory alone, without a look at each directory above it; two
// names that are exact are compared by one description each.
TEST_F(ResolveTest, AMissingNameIsLookedForInItsDirectoryAlone) {
  SKIP_ON_WINDOWS("Windows finds names case-blind itself and lists nothing");
  const std::string missing = dir_.at("Fido/InBound/NodeDiff.133");
  std::string resolved;
  Asked resolving = asked_by([&] { resolved = resolve(missing); });
  EXPECT_EQ(native_path(missing), resolved);
  EXPECT_EQ(2, resolving.described) << "the name, then its directory";
  EXPECT_EQ(1, resolving.listed);
  const std::string real = dir_.at("Fido/InBound/NodeList.126");
  bool same = false;
  Asked comparing = asked_by([&] { same = plat_same_file(real.c_str(), real.c_str()); });
  EXPECT_TRUE(same);
  // Each path is described once and found as named, so neither goes on to the case-blind
  // resolution.
  EXPECT_EQ(2, comparing.described);
  EXPECT_EQ(0, comparing.listed);
}

// Where the file system finds names case-blind itself, a path that names
// nothing is kept as given and no directory is listed; elsewhere each
// component is searched for in its directory.
TEST_F(ResolveTest, ListsDirectoriesOnlyWhereTheSystemCannotFindNamesItself) {
  // Both directories are in the wrong case, so the shortcut through an existing parent does not
  // apply and the walk lists directories: FIDO becomes Fido, inbound becomes InBound, and
  // NODEDIFF.133, which matches nothing, stays as given.
  const std::string given = dir_.at("FIDO/inbound/NODEDIFF.133");
  g_real_open_dir = plat_disk.open_dir;
  plat_disk.open_dir = counting_open_dir;
  g_listings = 0;
  const std::string resolved = resolve(given);
  const int listings = g_listings;
  plat_disk_reset();
  if (kPlatFindsNamesCaseBlind) {
    EXPECT_EQ(0, listings);
    EXPECT_EQ(native_path(given), resolved);
  } else {
    EXPECT_GT(listings, 0);
    EXPECT_EQ(native_path(dir_.at("Fido/InBound/NODEDIFF.133")), resolved);
  }
}

}  // namespace
