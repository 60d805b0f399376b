#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dirsearch.h"
#include "disk.h"
#include "os.h"
#include "wildcard.h"
#include "scratch.h"

namespace {

TEST(WildcardTest, MatchesAsDosDoes) {
  struct Case {
    const char *pattern;
    const char *name;
    bool matches;
  };
  // A name must be used up as well as the pattern: in "*LIST.*" the star takes "node" of
  // nodelist.5, but in nodelists.5 an "s" is left over before the dot.
  const std::vector<Case> cases = {
      {"NODELIST.*", "nodelist.126", true},
      {"NODELIST.*", "NODELIST", true},  // any extension, or none
      {"NODELIST.*", "nodelist.", true},
      {"NODELIST.*", "nodelist2.126", false},
      {"NODELIST.*", "node.126", false},
      {"NODELIST.*", "nodelist.tar.gz", false},  // the base name ends at the last dot
      {"*.*", "anything.x", true},
      {"*.*", "noext", true},
      {"*", "noext", true},
      {"*", "with.ext", false},  // without a dot the pattern asks for no extension
      {"NODELIST", "NodeList", true},
      {"NODELIST", "nodelist.1", false},
      {"NODELIST.126", "nodelist.126", true},
      {"NODELIST.126", "nodelist.1266", false},
      {"NODEDIFF.A??", "nodediff.a12", true},
      {"NODEDIFF.A??", "nodediff.a1", true},  // a '?' at the end also matches nothing
      {"NODEDIFF.A??", "nodediff.a123", false},
      {"N?DE.*", "node.1", true},
      {"N?DE.*", "nde.1", false},  // '?' inside takes exactly one character
      {"*LIST.*", "nodelist.5", true},
      {"*LIST.*", "nodelists.5", false},
      {"N*E*T.*", "nodelist.5", true},
      {"TEMP1", "temp1", true},
      {"TEMP1", "temp10", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(plat_wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
  }
}

class FindTest : public ::testing::Test {
 protected:
  // The directory and the links to it and to nothing match NODELIST.* by name, so only the check
  // of the entry's kind keeps them out.
  void SetUp() override {
    for (const char *name : {"NodeList.126", "nodelist.133", "NODELIST", "nodelist.txt.bak",
                             "NodeDiff.140", ".nodelist.147", "other.126"}) {
      write_file(dir_.at(name), "x");
    }
    make_dir(dir_.at("nodelist.dir"));
    make_dir(dir_.at(".hidden"));
#if !defined(_WIN32)
    make_symlink(dir_.at("other.126"), dir_.at("nodelist.link"));
    make_symlink(dir_.at("nodelist.dir"), dir_.at("nodelist.dirlink"));
    // Nothing named "gone" is made, so following this link fails and the search passes over it.
    make_symlink(dir_.at("gone"), dir_.at("nodelist.dangling"));
#endif
  }
  // Every name the search delivers, sorted.
  static std::vector<std::string> find_all(const std::string &pattern) {
    std::vector<std::string> names;
    PlatFind f;
    for (int r = plat_find_first(pattern.c_str(), &f); r == 0; r = plat_find_next(&f)) {
      names.push_back(f.name);
    }
    // A search that ran out, or never started, must leave dir null; the further next and close
    // then have nothing to touch.
    EXPECT_EQ(f.dir, nullptr);
    EXPECT_EQ(plat_find_next(&f), -1);
    plat_find_close(&f);
    // Directory order is not fixed. Sorting goes by byte, capitals first, so expected lists must
    // run NODELIST, NodeList.126, nodelist.133.
    std::sort(names.begin(), names.end());
    return names;
  }
  ScratchDir dir_;
};

TEST_F(FindTest, FindsRegularFilesOnlyCaseBlindWithoutDirectory) {
  const std::vector<std::string> lists = {"NODELIST", "NodeList.126", "nodelist.133",
#if !defined(_WIN32)
                                          "nodelist.link",  // Windows has no links here
#endif
  };
  EXPECT_EQ(find_all(dir_.at("NODELIST.*")), lists);
  EXPECT_EQ(find_all(dir_.path() + "\\nodelist.*"), lists);
  EXPECT_EQ(find_all(dir_.at("nodelist.126")), std::vector<std::string>{"NodeList.126"});
  EXPECT_EQ(find_all(dir_.at("*.126")), (std::vector<std::string>{"NodeList.126", "other.126"}));
  EXPECT_TRUE(find_all(dir_.at("NODELIST.999")).empty());
  EXPECT_TRUE(find_all(dir_.at("no_dir/*.*")).empty());
}

TEST_F(FindTest, PatternDirectoryMayBeEmptyOrOfAnotherCase) {
  ASSERT_EQ(make_dir(dir_.at("InBound")), 0);
  write_file(dir_.at("InBound/NodeDiff.A12"), "x");
  EXPECT_EQ(find_all(dir_.at("INBOUND/nodediff.*")), std::vector<std::string>{"NodeDiff.A12"});
  dir_.enter();
  // Without a directory in the pattern the current one is searched, and not those below it:
  // InBound/NodeDiff.A12 stays out.
  EXPECT_EQ(find_all("nodediff.*"), std::vector<std::string>{"NodeDiff.140"});
  EXPECT_EQ(find_all("inbound\\NODEDIFF.A??"), std::vector<std::string>{"NodeDiff.A12"});
}

// Names are matched as they are, never by a short DOS form of them: on
// Windows "NODELIST.1260" has the short name "NODELI~1.126".
TEST_F(FindTest, LongNamesAreMatchedNeverTheirShortForm) {
  write_file(dir_.at("NODELIST.1260"), "x");
  write_file(dir_.at("LongNodeList.126"), "x");
  EXPECT_EQ(find_all(dir_.at("NODELIST.126")), std::vector<std::string>{"NodeList.126"});
  EXPECT_EQ(find_all(dir_.at("NODELI~1.*")), std::vector<std::string>{});
  EXPECT_EQ(find_all(dir_.at("LONGNO~1.126")), std::vector<std::string>{});
}

// The disk table's own path_info, and how often a search asked it.
PlatDisk g_before_count;
int g_described = 0;
int path_info_counted(const char *path, bool follow_links, PlatFileInfo *info) {
  ++g_described;
  return g_before_count.path_info(path, follow_links, info);
}

// The listing tells the kind of each entry: beyond the directory itself,
// found case-blind where the system cannot, a search describes only the
// links among the names that match, to tell what they point to.
TEST_F(FindTest, OnlyLinksAreDescribedBeyondTheListing) {
  g_before_count = plat_disk;
  plat_disk.path_info = path_info_counted;
  g_described = 0;
  std::vector<std::string> found = find_all(dir_.at("NODELIST.*"));
  const int described = g_described;
  plat_disk_reset();
  EXPECT_EQ(kPlatShell == kShellPosix ? 1 + 3 : 0, described);
  EXPECT_EQ(kPlatShell == kShellPosix ? 4u : 3u, found.size());
}

TEST_F(FindTest, CloseEndsASearchEarlyAndTwice) {
  PlatFind f;
  // A delivered match leaves the directory open, so a caller that stops here has to close it.
  ASSERT_EQ(plat_find_first(dir_.at("*.*").c_str(), &f), 0);
  EXPECT_NE(f.dir, nullptr);
  plat_find_close(&f);
  EXPECT_EQ(f.dir, nullptr);
  plat_find_close(&f);
  EXPECT_EQ(plat_find_next(&f), -1);
}

}  // namespace
