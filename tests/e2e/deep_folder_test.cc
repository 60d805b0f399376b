// The example settings in a folder deep in the tree: every archiver
// command holds two paths of that folder, far longer together than a path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "run_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Makes folders of 30 characters or fewer under parent until the path is
// length characters long; the path.
std::string deep_folder(const std::string &parent, size_t length) {
  std::string path = parent;
  while (path.size() < length) {
    size_t room = length - path.size() - 1;
    path += "/" + std::string(room < 30 ? room : 30, 'd');
    EXPECT_EQ(0, make_dir(path)) << path;
  }
  return path;
}

// Three weeks in a setup whose folder's path is 200 characters long, run
// by -c from elsewhere so that every directory is taken from there: a
// full list and a zipped nodediff, then a nodediff packed by arc, then one
// packed by arj (each plain where its archiver is not installed, and the
// test then skipped at its end), each unpacked, applied, zipped into
// nodelist/NODELIST.ZIP and installed.
TEST(DeepFolder, TheExampleSettingsRunUnderAPathOf200Characters) {
  SKIP_ON_WINDOWS("WindowsZip runs the Windows settings under a deep folder with 7za.exe");
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ScratchDir dir;
  const std::string setup = deep_folder(dir.path(), 200);
  ASSERT_EQ(200u, setup.size());
  for (const char *sub : {"incoming", "temp", "nodelist"}) make_dir(setup + "/" + sub);
  write_file(setup + "/razozaz.ini", read_file(example_ini_path()));
  const std::string weekly = std::string(RAZOZAZ_SOURCE_DIR) + "/examples/weekly/";
  struct Week {
    const RealArchiver *packer;  // what packs the nodediff
    const char *packed;          // the archive it makes, with the extension it gives
    const char *diff;            // the nodediff of examples/weekly/
    const char *as;              // its packed name in incoming/
    int day;                     // of the list it makes
    int year;
  } weeks[] = {
      {&kZip, "packed.zip", "NODEDIFF.004", "NODEDIFF.Z04", 4, 2027},
      {&kArc, "packed.arc", "NODEDIFF.011", "NODEDIFF.A11", 11, 2027},
      {&kArj, "packed.arj", "NODEDIFF.025", "NODEDIFF.J25", 25, 2027},
  };
  write_file(setup + "/incoming/NODELIST.362", read_file(weekly + "NODELIST.362"));
  for (const Week &w : weeks) {
    SCOPED_TRACE(w.as);
    // Packed where the path is short: arc takes no long one.
    ScratchDir work;
    if (installed(*w.packer)) {
      pack_file(*w.packer, work.at(w.packed), weekly + w.diff);
      write_file(setup + "/incoming/" + w.as, read_file(work.at(w.packed)));
    } else {
      write_file(setup + "/incoming/" + w.diff, read_file(weekly + w.diff));
    }
    RunResult r = run_razozaz(dir.path(), {"-c", setup + "/razozaz.ini"});
    EXPECT_EQ(0, r.exit_code) << r.output;
    const std::string list = "NODELIST." + std::string(w.diff).substr(9);
    EXPECT_THAT(r.output, HasSubstr("■ Installed " + setup + "/nodelist/" + list + ", day " +
                                    std::to_string(w.day) + " of " + std::to_string(w.year)))
        << r.output;
    EXPECT_THAT(names_in(setup + "/nodelist"), ElementsAre(list, "NODELIST.ZIP"));
    EXPECT_EQ(read_file(setup + "/nodelist/" + list),
              zip_member(setup + "/nodelist/NODELIST.ZIP", list));
  }
  SKIP_IF_MISSING(missing_archivers({kArc, kArj}));
}

}  // namespace
