// The plan that --check shows: what the next run would do with the files
// as they lie, and that showing it changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "case_name.h"
#include "run_fixture.h"

namespace {

struct PlanCase {
  const char *name;
  std::map<std::string, std::string> files;  // path under the scratch dir -> bytes
  std::string plan;                          // the lines after "■ Plan of the next run:\n"
  int run_exit_code;                         // what the run then ends with
};

void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.name; }

std::string damaged_list() {
  std::string list = list_of(140, 1996);
  list[list.size() - 5] = 'X';
  return list;
}

class CheckPlan : public testing::TestWithParam<PlanCase> {};

// Shows the plan, checks that nothing changed, then runs and compares.
TEST_P(CheckPlan, ShowsWhatTheRunThenDoes) {
  const PlanCase &c = GetParam();
  RunSetup s;
  make_dir(s.dir.at("in"));
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"},
               {"OverwriteExisting", "1"}, {"DeleteNodeDiffs", "1"},
               {"DeleteOldNodeList", "1"}});
  for (const auto &f : c.files) write_file(s.dir.at(f.first), f.second);
  std::vector<std::string> before[3] = {names_in(s.dir.at("in")), names_in(s.temp("")),
                                        names_in(s.dir.at("dest"))};
  RunResult check = s.run({"--check"});
  EXPECT_EQ(0, check.exit_code) << check.output;
  std::string plan = check.output.substr(check.output.find("■ Plan of the next run:\n"));
  EXPECT_EQ(std::string("■ Plan of the next run:\n") + c.plan, plan);
  EXPECT_EQ(before[0], names_in(s.dir.at("in")));
  EXPECT_EQ(before[1], names_in(s.temp("")));
  EXPECT_EQ(before[2], names_in(s.dir.at("dest")));
  RunResult run = s.run();
  EXPECT_EQ(c.run_exit_code, run.exit_code) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckPlan,
    testing::Values(
        PlanCase{"two_diffs_one_arriving",
                 {{"dest/NODELIST.119", list_of(119, 1996)},
                  {"in/NODEDIFF.126", diff_of(119, 1996, 126, 1996)},
                  {"temp/NODEDIFF.133", diff_of(126, 1996, 133, 1996)}},
                 "    Installed list: dest/NODELIST.119, day 119 of 1996\n"
                 "    Starting list: dest/NODELIST.119, day 119 of 1996, CRC matches\n"
                 "    Nodediff 1: in/NODEDIFF.126, makes the list of day 126 of 1996\n"
                 "    Nodediff 2: temp/NODEDIFF.133, makes the list of day 133 of 1996\n"
                 "    It would be moved to dest/.\n",
                 0},
        PlanCase{"full_list",
                 {{"dest/NODELIST.119", list_of(119, 1996)},
                  {"in/NODELIST.140", list_of(140, 1996)}},
                 "    Installed list: dest/NODELIST.119, day 119 of 1996\n"
                 "    Starting list: in/NODELIST.140, day 140 of 1996, CRC matches\n"
                 "    Full list newer than the installed one: in/NODELIST.140, day 140 of "
                 "1996, CRC matches\n"
                 "    It would be moved to dest/.\n",
                 0},
        PlanCase{"damaged_full_list",
                 {{"dest/NODELIST.119", list_of(119, 1996)},
                  {"in/NODELIST.140", damaged_list()}},
                 "    Installed list: dest/NODELIST.119, day 119 of 1996\n"
                 "    Starting list: in/NODELIST.140, day 140 of 1996, CRC does not match (" +
                     std::to_string(crc_after_first_line(list_of(140, 1996))) + " in its header, " +
                     std::to_string(crc_after_first_line(damaged_list())) +
                     " calculated)\n"
                     "    Full list newer than the installed one: in/NODELIST.140, day 140 of "
                     "1996, CRC does not match (" +
                     std::to_string(crc_after_first_line(list_of(140, 1996))) + " in its header, " +
                     std::to_string(crc_after_first_line(damaged_list())) +
                     " calculated)\n"
                     "    It would not be installed; the run would end with 6.\n",
                 6},
        PlanCase{"nothing_new",
                 {{"dest/NODELIST.119", list_of(119, 1996)},
                  {"in/NODEDIFF.119", diff_of(112, 1996, 119, 1996)}},
                 "    Installed list: dest/NODELIST.119, day 119 of 1996\n"
                 "    Starting list: dest/NODELIST.119, day 119 of 1996, CRC matches\n"
                 "    Nothing new: the run would end with 8.\n",
                 8},
        PlanCase{"diff_for_a_list_the_run_lacks",
                 {{"temp/NODELIST.119", list_of(119, 1996)},
                  {"temp/NODEDIFF.126",
                   make_nodediff(make_nodelist(119, 1996, {",9,Reissued,X,Y,-,300,CM"}),
                                 list_of(126, 1996))}},
                 "    No list is installed yet.\n"
                 "    Starting list: temp/NODELIST.119, day 119 of 1996, CRC matches\n"
                 "    Nodediff 1: temp/NODEDIFF.126 is made for another list; the run would "
                 "end with 3.\n"
                 "    It would be moved to dest/.\n",
                 3}),
    PrintedCaseName());

// A packed file is named with its archiver: what it holds shows only when
// it is unpacked, which --check does not do.
TEST(CheckPlan, APackedFileIsNamedAndLeftPacked) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  RunSetup s;
  make_dir(s.dir.at("in"));
  std::string ini = "[Options]\nDecompressNodeListsAndDiffs=1\nPathToLists=in/\n"
                    "PathToDiffs=in/\nTempDirectory=temp/\nNodeListName=NODELIST\n"
                    "NodeDiffName=NODEDIFF\nNewNodeListName=NODELIST\n"
                    "[Archivers]\n1=ZIP\n" +  // only the archiver whose programs are here
                    example_archivers();
  write_file(s.dir.at("razozaz.ini"), ini);
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.dir.at("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  pack_file(kZip, s.dir.at("in/NODEDIFF.Z26"), s.dir.at("NODEDIFF.126"));
  RunResult check = s.run({"--check"});
  EXPECT_EQ(0, check.exit_code) << check.output;
  EXPECT_NE(std::string::npos,
            check.output.find("    To be unpacked by ZIP: in/NODEDIFF.Z26 (what it holds shows "
                              "only then)\n"))
      << check.output;
  EXPECT_EQ(std::vector<std::string>{"NODELIST.119"}, names_in(s.temp("")));
}

}  // namespace
