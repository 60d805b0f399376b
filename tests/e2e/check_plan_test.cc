// The plan that --check shows: what the next run would do with the files
// as they lie, and that showing it changes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "case_name.h"
#include "run_fixture.h"
#include "setup_state.h"

namespace {

struct PlanCase {
  const char *name;
  std::map<std::string, std::string> files;  // path under the scratch dir -> bytes
  std::string plan;                          // the lines after "■ Plan of the next run:\n"
  int exit_code;                             // what the plan states and the run then ends with
  std::string run_line = "";                 // a line the run must print, or ""
  std::vector<std::string> earlier = {};     // files that arrived hours before the others
  std::vector<std::string> args = {};        // the command line of --check and the run
};

void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.name; }

std::string damaged_list() {
  std::string list = list_of(140, 1996);
  // Its CRC then has four digits, shown with a leading zero.
  list[list.size() - 5] = 'E';
  return list;
}

// The list of day 119 of 1996 as the network issued it again, other nodes
// under the same header date.
std::string reissue_of_119() {
  return make_nodelist(119, 1996, {";S issued again", ",9,Reissued,Marrowick_TW,X,-,300,CM"});
}

// The list of day 126 of 1996 inside a list of day 119: its header and
// nodes come after the older list's first two lines.
std::string list_holding_126() {
  std::vector<std::string> lines = {";S this line is dropped next week"};
  for (const std::string &line : split_lines(list_of(126, 1996)))
    lines.push_back(line.substr(0, line.size() - 2));
  return make_nodelist(119, 1996, lines);
}

// The nodediff that deletes the first two lines of list_holding_126()
// before its first copy: what it makes is the list of day 126.
std::string diff_deleting_first() {
  std::string old_list = list_holding_126();
  size_t count = split_lines(list_of(126, 1996)).size();
  return old_list.substr(0, old_list.find('\n') + 1) + "D2\r\nC2\r\nC" +
         std::to_string(count - 2) + "\r\n";
}

// The names and bytes of every file in the directories a run works in.
std::map<std::string, std::string> files_of(const RunSetup &s) {
  std::map<std::string, std::string> files;
  for (const char *dir : {"in/", "temp/", "dest/"})
    for (const std::string &name : names_in(s.dir.at(dir)))
      files[dir + name] = read_file(s.dir.at(dir + name));
  return files;
}

// Makes the file at path look as if it changed hours ago.
void make_older(const std::string &path) {
  std::filesystem::path p(path);
  std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) -
                                          std::chrono::hours(5));
}

// The code that the plan's last line states, or -1 when its last line is
// not "    The run would end with N.".
int stated_code(const std::string &plan) {
  const std::string lead = "    The run would end with ";
  size_t at = plan.rfind(lead);
  if (at == std::string::npos) return -1;
  std::string rest = plan.substr(at + lead.size());
  size_t digits = rest.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos || rest.substr(digits) != ".\n") return -1;
  return std::stoi(rest.substr(0, digits));
}

class CheckPlan : public testing::TestWithParam<PlanCase> {};

// Shows the plan, checks that nothing changed, then runs: it ends with the
// code that the plan stated.
TEST_P(CheckPlan, ShowsWhatTheRunThenDoes) {
  const PlanCase &c = GetParam();
  RunSetup s;
  make_dir(s.dir.at("in"));
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"},
               {"OverwriteExisting", "1"}, {"DeleteNodeDiffs", "1"},
               {"DeleteOldNodeList", "1"}});
  for (const auto &f : c.files) write_file(s.dir.at(f.first), f.second);
  for (const std::string &f : c.earlier) make_older(s.dir.at(f));
  std::map<std::string, std::string> before = files_of(s);
  std::vector<std::string> check_args = {"--check"};
  check_args.insert(check_args.end(), c.args.begin(), c.args.end());
  RunResult check = s.run(check_args);
  EXPECT_EQ(c.exit_code, check.exit_code) << check.output;
  size_t shown = check.output.find("■ Plan of the next run:\n");
  ASSERT_NE(std::string::npos, shown) << check.output;
  std::string plan = check.output.substr(shown);
  EXPECT_EQ(std::string("■ Plan of the next run:\n") + c.plan, plan);
  EXPECT_TRUE(before == files_of(s)) << "--check changed a file";
  int stated = stated_code(plan);
  EXPECT_EQ(c.exit_code, stated) << plan;
  RunResult run = s.run(c.args);
  EXPECT_EQ(stated, run.exit_code) << run.output;
  if (!c.run_line.empty()) {
    EXPECT_NE(std::string::npos, run.output.find("\n" + c.run_line + "\n")) << run.output;
  }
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
                 "    It would be moved to dest/NODELIST.133.\n"
                 "    The run would end with 0.\n",
                 0},
        PlanCase{"full_list",
                 {{"dest/NODELIST.119", list_of(119, 1996)},
                  {"in/NODELIST.140", list_of(140, 1996)}},
                 "    Installed list: dest/NODELIST.119, day 119 of 1996\n"
                 "    Starting list: in/NODELIST.140, day 140 of 1996, CRC matches\n"
                 "    Full list newer than the installed one: in/NODELIST.140, day 140 of "
                 "1996, CRC matches\n"
                 "    It would be moved to dest/NODELIST.140.\n"
                 "    The run would end with 0.\n",
                 0},
        PlanCase{"damaged_full_list",
                 {{"dest/NODELIST.119", list_of(119, 1996)},
                  {"in/NODELIST.140", damaged_list()}},
                 "    Installed list: dest/NODELIST.119, day 119 of 1996\n"
                 "    Set aside: in/NODELIST.140, day 140 of 1996, CRC does not match (" +
                     crc_digits(crc_after_first_line(list_of(140, 1996))) + " in its header, " +
                     crc_digits(crc_after_first_line(damaged_list())) +
                     " calculated)\n"
                     "    Starting list: dest/NODELIST.119, day 119 of 1996, CRC matches\n"
                     "    The run would end with 6.\n",
                 6},
        PlanCase{"nothing_new",
                 {{"dest/NODELIST.119", list_of(119, 1996)},
                  {"in/NODEDIFF.119", diff_of(112, 1996, 119, 1996)}},
                 "    Installed list: dest/NODELIST.119, day 119 of 1996\n"
                 "    Starting list: dest/NODELIST.119, day 119 of 1996, CRC matches\n"
                 "    Nothing new.\n"
                 "    The run would end with 8.\n",
                 8},
        // A week that installs a newer list ends 0, and names the nodediff
        // beside it that no list at hand can take.
        PlanCase{"diff_for_a_list_the_run_lacks",
                 {{"temp/NODELIST.119", list_of(119, 1996)},
                  {"temp/NODEDIFF.126",
                   make_nodediff(make_nodelist(119, 1996, {",9,Reissued,X,Y,-,300,CM"}),
                                 list_of(126, 1996))}},
                 "    No list is installed yet.\n"
                 "    Nodediff temp/NODEDIFF.126 is made for the list of day 119 of 1996, "
                 "CRC " + header_crc(make_nodelist(119, 1996, {",9,Reissued,X,Y,-,300,CM"})) +
                 ", which is not at hand.\n"
                 "    Starting list: temp/NODELIST.119, day 119 of 1996, CRC matches\n"
                 "    Full list newer than the installed one: temp/NODELIST.119, day 119 of "
                 "1996, CRC matches\n"
                 "    It would be moved to dest/NODELIST.119.\n"
                 "    The run would end with 0.\n",
                 0,
                 "■ The nodediff temp/NODEDIFF.126 is made for the list of day 119 of 1996, CRC " +
                     header_crc(make_nodelist(119, 1996, {",9,Reissued,X,Y,-,300,CM"})) +
                     ", which is not at hand; fetch that list, or a newer full list!"},
        // Only next week's nodediff arrives: this week's never came.
        PlanCase{"missed_nodediff",
                 {{"dest/NODELIST.119", list_of(119, 1996)},
                  {"in/NODEDIFF.133", diff_of(126, 1996, 133, 1996)}},
                 "    Installed list: dest/NODELIST.119, day 119 of 1996\n"
                 "    Nodediff in/NODEDIFF.133 is made for the list of day 126 of 1996, "
                 "CRC " + header_crc(list_of(126, 1996)) + ", which is not at hand.\n"
                 "    Starting list: dest/NODELIST.119, day 119 of 1996, CRC matches\n"
                 "    The run would end with 3.\n",
                 3,
                 "■ The nodediff in/NODEDIFF.133 is made for the list of day 126 of 1996, "
                 "CRC " + header_crc(list_of(126, 1996)) +
                 ", which is not at hand; fetch that list, or a newer full list!"},
        // The week's nodediff made for another issue of the installed day.
        PlanCase{"wrong_diff",
                 {{"dest/NODELIST.119", list_of(119, 1996)},
                  {"in/NODEDIFF.126", make_nodediff(reissue_of_119(), list_of(126, 1996))}},
                 "    Installed list: dest/NODELIST.119, day 119 of 1996\n"
                 "    Nodediff in/NODEDIFF.126 is made for the list of day 119 of 1996, "
                 "CRC " + header_crc(reissue_of_119()) + ", which is not at hand.\n"
                 "    Starting list: dest/NODELIST.119, day 119 of 1996, CRC matches\n"
                 "    The run would end with 3.\n",
                 3},
        // The installed day's list with other nodes, arriving after it.
        PlanCase{"reissue",
                 {{"dest/NODELIST.119", list_of(119, 1996)},
                  {"in/NODELIST.119", reissue_of_119()}},
                 "    Installed list: dest/NODELIST.119, day 119 of 1996\n"
                 "    Starting list: in/NODELIST.119, day 119 of 1996, CRC matches\n"
                 "    Re-issued list of the installed day: in/NODELIST.119, day 119 of 1996, "
                 "CRC matches\n"
                 "    It would be moved to dest/NODELIST.119.\n"
                 "    The run would end with 0.\n",
                 0,
                 "■ Re-issued node list dest/NODELIST.119 installed.",
                 {"dest/NODELIST.119"}},
        // A nodediff that deletes the list's first lines before its first
        // copy: the list it makes begins with the line after them.
        PlanCase{"diff_deleting_before_its_first_copy",
                 {{"temp/NODELIST.119", list_holding_126()},
                  {"temp/NODEDIFF.126", diff_deleting_first()}},
                 "    No list is installed yet.\n"
                 "    Starting list: temp/NODELIST.119, day 119 of 1996, CRC matches\n"
                 "    Nodediff 1: temp/NODEDIFF.126, makes the list of day 126 of 1996\n"
                 "    It would be moved to dest/NODELIST.126.\n"
                 "    The run would end with 0.\n",
                 0},
        // The list named on the command line, though a newer full list is at hand.
        PlanCase{"named_list",
                 {{"NODELIST.119", list_of(119, 1996)},
                  {"temp/NODELIST.133", list_of(133, 1996)},
                  {"in/NODEDIFF.126", diff_of(119, 1996, 126, 1996)}},
                 "    No list is installed yet.\n"
                 "    Starting list: NODELIST.119, day 119 of 1996, CRC matches\n"
                 "    Nodediff 1: in/NODEDIFF.126, makes the list of day 126 of 1996\n"
                 "    It would be moved to dest/NODELIST.126.\n"
                 "    The run would end with 0.\n",
                 0,
                 "",
                 {},
                 {"NODELIST.119"}}),
    PrintedCaseName());

// --check unpacks what is packed into a scratch directory of its own: it
// names each member, states the exact code and ends with it, and changes
// nothing of the setup, not even a time; the run then ends with that code.
TEST(CheckPlan, LooksIntoPackedFiles) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  struct Case {
    const char *what;
    const char *member, *archive;
    std::string bytes;
    std::vector<std::string> lines;  // in the output of --check
    int exit_code;
  } cases[] = {
      {"packed nodediff", "NODEDIFF.126", "NODEDIFF.Z26", diff_of(119, 1996, 126, 1996),
       {"■ Arrived: in/NODEDIFF.Z26, holding NODEDIFF.126, a nodediff for the list of day 119 "
        "of 1996.\n",
        "    Nodediff 1: NODEDIFF.126 from in/NODEDIFF.Z26, makes the list of day 126 of "
        "1996\n"},
       0},
      {"packed full list", "NODELIST.126", "NODELIST.Z26", list_of(126, 1996),
       {"■ Arrived: in/NODELIST.Z26, holding NODELIST.126, the list of day 126 of 1996, CRC "
        "matches.\n",
        "    Full list newer than the installed one: NODELIST.126 from in/NODELIST.Z26, day "
        "126 of 1996, CRC matches\n"},
       0},
      {"packed nodediff for an issue not at hand", "NODEDIFF.126", "NODEDIFF.Z26",
       make_nodediff(reissue_of_119(), list_of(126, 1996)),
       {"    Nodediff NODEDIFF.126 from in/NODEDIFF.Z26 is made for the list of day 119 of "
        "1996, CRC " +
        header_crc(reissue_of_119()) + ", which is not at hand.\n"},
       3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RunSetup s;
    make_dir(s.dir.at("in"));
    s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}});
    write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) +
                                            "[Archivers]\n1=ZIP\n" + example_archivers());
    write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
    write_file(s.dir.at(c.member), c.bytes);
    pack_file(kZip, s.dir.at("in/") + c.archive, s.dir.at(c.member));
    ASSERT_EQ(0, remove(s.dir.at(c.member).c_str()));
    std::map<std::string, std::string> before = state_of(s.dir.path());
    RunResult check = s.run({"--check"});
    EXPECT_EQ(c.exit_code, check.exit_code) << check.output;
    EXPECT_EQ(c.exit_code, stated_code(check.output)) << check.output;
    for (const std::string &line : c.lines)
      EXPECT_NE(std::string::npos, check.output.find(line)) << check.output;
    EXPECT_TRUE(before == state_of(s.dir.path())) << "--check changed the setup";
    RunResult run = s.run();
    EXPECT_EQ(c.exit_code, run.exit_code) << run.output;
  }
}

// A truncated zip: --check tries it as the run would, states 10 and ends
// with it; the run names the file and ends with 10.
TEST(CheckPlan, ABrokenArchiveIsForeseenAndTheRunEndsWithTen) {
#if defined(_WIN32)
  // The example's ARJ and ARC programs are missing here, which --check
  // only warns of. 7za.exe unpacks what it can read of a truncated archive
  // and ends with 2, which the example's ZIP line passes on.
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const std::string archivers = example_archivers();
  const int status = 2;
#else
  // --check needs zip, the packing program; the unpacking programs of the
  // other archivers are only warned of.
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const std::string archivers = example_archivers();
  const int status = 9;
#endif
  RunSetup s;
  make_dir(s.dir.at("in"));
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}});
  write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) + archivers);
  write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
  write_file(s.dir.at("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  pack_file(kZip, s.dir.at("in/NODEDIFF.Z26"), s.dir.at("NODEDIFF.126"));
  std::string packed = read_file(s.dir.at("in/NODEDIFF.Z26"));
  write_file(s.dir.at("in/NODEDIFF.Z26"), packed.substr(0, packed.size() / 2));
  std::map<std::string, std::string> before = state_of(s.dir.path());
  RunResult check = s.run({"--check"});
  EXPECT_EQ(10, check.exit_code) << check.output;
  EXPECT_NE(std::string::npos,
            check.output.find("■ Arrived: in/NODEDIFF.Z26, which did not come in.\n"
                              "■ Plan of the next run:\n"
                              "    Installed list: dest/NODELIST.119, day 119 of 1996\n"
                              "    in/NODEDIFF.Z26 cannot be unpacked; fetch it again.\n"
                              "    Starting list: dest/NODELIST.119, day 119 of 1996, CRC "
                              "matches\n"
                              "    The run would end with 10.\n"))
      << check.output;
  EXPECT_TRUE(before == state_of(s.dir.path())) << "--check changed the setup";
  RunResult run = s.run();
  EXPECT_EQ(10, run.exit_code) << run.output;
  EXPECT_NE(std::string::npos,
            run.output.find("\n■ The archiver ZIP ended with status " + std::to_string(status) +
                            " unpacking in/NODEDIFF.Z26!\n"))
      << run.output;
  EXPECT_EQ(list_of(119, 1996), read_file(s.dir.at("dest/NODELIST.119")));
}

}  // namespace
