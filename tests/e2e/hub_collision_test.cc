// A hub of a network that sends full lists only, with one base name for
// lists and nodediffs (as the README advises there) and its nodediffs
// written into MoveTo, beside the installed lists: by default they take
// a name no list has; named like the lists, the week is refused before
// anything is touched, by --check and the run alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "case_name.h"
#include "run_fixture.h"

namespace {

using testing::ElementsAreArray;
using testing::HasSubstr;

struct CollisionRow {
  const char *name;
  const char *diff_name;            // MakeNodeDiffName
  int exit_code;                    // of --check and the run
  std::string line;                 // a line of the run
  std::vector<std::string> dest;    // what dest/ holds after the run
};

void PrintTo(const CollisionRow &c, std::ostream *os) { *os << c.name; }

class HubInMoveTo : public testing::TestWithParam<CollisionRow> {};

TEST_P(HubInMoveTo, NamesItsNodediffsApartFromTheListsOrRefusesTheWeek) {
  const CollisionRow &c = GetParam();
  RunSetup s;
  make_dir(s.dir.at("in"));
  std::map<std::string, std::string> settings = {
      {"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}, {"OverwriteExisting", "1"},
      {"DeleteOldNodeList", "1"}, {"NodeListName", "FSXNET"}, {"NodeDiffName", "FSXNET"},
      {"NewNodeListName", "FSXNET"}, {"MakeNodeDiffTo", "dest/"}};
  s.write_ini(settings);
  write_file(s.dir.at("in/FSXNET.227"), list_of(227, 2020));
  ASSERT_EQ(0, s.run().exit_code);
  // The hub's nodediffs are named as the row says from the next week on.
  settings["MakeNodeDiffName"] = c.diff_name;
  s.write_ini(settings);
  write_file(s.dir.at("in/FSXNET.234"), list_of(234, 2020));
  RunResult check = s.run({"--check"});
  EXPECT_EQ(c.exit_code, check.exit_code) << check.output;
  RunResult run = s.run();
  EXPECT_EQ(c.exit_code, run.exit_code) << run.output;
  EXPECT_THAT(run.output, HasSubstr(c.line + "\n"));
  EXPECT_THAT(names_in(s.dir.at("dest")), ElementsAreArray(c.dest));
  if (c.exit_code == 0) {
    EXPECT_TRUE(read_file(s.dir.at("dest/FSXNET.234")) == list_of(234, 2020));
    RunResult after = s.run();
    EXPECT_EQ(8, after.exit_code) << after.output;
  } else {
    EXPECT_TRUE(read_file(s.dir.at("dest/FSXNET.227")) == list_of(227, 2020));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HubInMoveTo,
    testing::Values(
        CollisionRow{"default_nodediff_name", "", 0,
                     "■ Installed dest/FSXNET.234, day 234 of 2020, CRC " +
                         header_crc(list_of(234, 2020)) + ".",
                     {"FSXNET.234", "NODEDIFF.234"}},
        CollisionRow{"nodediffs_named_as_the_lists", "FSXNET", 7,
                     "■ Settings MakeNodeDiffTo and MoveTo put the hub's nodediffs (FSXNET.*) "
                     "and the installed lists (FSXNET) in one directory under one name; set "
                     "MakeNodeDiffName or another MakeNodeDiffTo.",
                     {"FSXNET.227"}}),
    PrintedCaseName());

// An output that would be the record of the setup is refused however its
// name is written: by another path while the record is there, in other
// letters while it is to be made again.
TEST(OutputCollision, AnArchiveThatIsTheRecordIsRefusedHoweverItIsNamed) {
  for (const char *archive : {"temp/./razozaz.rec", "temp/RAZOZAZ.REC"}) {
    SCOPED_TRACE(archive);
    RunSetup s;
    s.write_ini();
    write_file(s.temp("NODELIST.119"), list_of(119, 1996));
    ASSERT_EQ(8, s.run().exit_code) << "the list in the temp directory is the one installed";
    s.write_ini({{"ArchiveNewNodeList", "1"}, {"NewNodeListArchiveName", archive}});
    write_file(s.dir.at("razozaz.ini"),
               read_file(s.dir.at("razozaz.ini")) + "[Archivers]\n1=ZIP\n" + example_archivers());
    if (archive[5] == 'R') std::remove(s.temp("razozaz.rec").c_str());
    write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
    RunResult run = s.run();
    EXPECT_EQ(7, run.exit_code) << run.output;
    EXPECT_THAT(run.output, HasSubstr(std::string("■ ") + archive +
                                      " would be the archive and the record of the setup"));
    EXPECT_FALSE(file_exists(s.temp("NODELIST.126")));
  }
}

}  // namespace
