// Clearing after a run: each delete flag removes only its own kind of
// file, in the temp directory and at MoveTo, and never in a directory
// that files arrive in.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "case_name.h"
#include "run_fixture.h"

namespace {

struct ClearingCase {
  const char *name;
  std::map<std::string, std::string> settings;  // changes to the setup below
  std::vector<std::string> left_in_temp;
  std::vector<std::string> left_in_dest;
};

void PrintTo(const ClearingCase &c, std::ostream *os) { *os << c.name; }

class Clearing : public testing::TestWithParam<ClearingCase> {};

// The list of day 119 is installed; the temp directory holds an older list
// and the nodediff made for it, and this week's nodediff, which makes the
// list of day 126. An older list lies at MoveTo too.
TEST_P(Clearing, RemovesOnlyWhatItsFlagsName) {
  const ClearingCase &c = GetParam();
  RunSetup s;
  make_dir(s.dir.at("in"));
  std::map<std::string, std::string> settings = c.settings;
  settings["MoveNNL"] = "1";
  s.write_ini(settings);
  write_file(s.dir.at("dest/NODELIST.112"), list_of(112, 1996));
  write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODELIST.112"), list_of(112, 1996));
  write_file(s.temp("NODEDIFF.119"), diff_of(112, 1996, 119, 1996));
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/NODELIST.126")));
  // The run's lock file and its record stay beside what is left.
  std::vector<std::string> left = c.left_in_temp;
  left.push_back("razozaz.lck");
  left.push_back("razozaz.rec");
  EXPECT_EQ(left, names_in(s.temp(""))) << r.output;
  EXPECT_EQ(c.left_in_dest, names_in(s.dir.at("dest"))) << r.output;
}

// What the temp directory holds after the run without a delete flag. The
// nodediff is applied to the installed list where it lies, so no working
// copy of it is left behind.
const std::vector<std::string> kAllInTemp = {"NODEDIFF.119", "NODEDIFF.126", "NODELIST.112"};
const std::vector<std::string> kAllInDest = {"NODELIST.112", "NODELIST.119", "NODELIST.126"};

INSTANTIATE_TEST_SUITE_P(
    Table, Clearing,
    testing::Values(
        ClearingCase{"no_flag", {}, kAllInTemp, kAllInDest},
        ClearingCase{"nodediffs_alone",
                     {{"DeleteNodeDiffs", "1"}},
                     {"NODELIST.112"},
                     kAllInDest},
        ClearingCase{"old_lists_alone",
                     {{"DeleteOldNodeList", "1"}},
                     {"NODEDIFF.119", "NODEDIFF.126"},
                     {"NODELIST.126"}},
        ClearingCase{"both", {{"DeleteNodeDiffs", "1"}, {"DeleteOldNodeList", "1"}}, {},
                     {"NODELIST.126"}},
        // Lists arrive in the temp directory, but nothing is unpacked: it
        // is the working directory all the same, and cleared.
        ClearingCase{"temp_is_where_lists_arrive_unpacking_off",
                     {{"DeleteNodeDiffs", "1"}, {"DeleteOldNodeList", "1"},
                      {"PathToLists", "temp/"}},
                     {},
                     {"NODELIST.126"}},
        // With unpacking on, the lists that arrived there are never deleted;
        // the run's working copy goes once applied.
        ClearingCase{"temp_is_where_lists_arrive_unpacking_on",
                     {{"DeleteOldNodeList", "1"}, {"PathToLists", "temp/"},
                      {"DecompressNodeListsAndDiffs", "1"}},
                     {"NODEDIFF.119", "NODEDIFF.126", "NODELIST.112"},
                     {"NODELIST.126"}},
        // Nor are the nodediffs that arrived there, the one applied included.
        ClearingCase{"temp_is_where_diffs_arrive_unpacking_on",
                     {{"DeleteNodeDiffs", "1"}, {"PathToDiffs", "temp/"},
                      {"DecompressNodeListsAndDiffs", "1"}},
                     kAllInTemp,
                     kAllInDest}),
    PrintedCaseName());

// What a hostile week brings in and the run sets aside (a list dated far
// ahead, a nodediff of zeros, a text named as a list) is deleted from the
// temp directory at the end of the run, with a line each, and stays in
// the incoming directory; next week the run is quiet, with nothing
// brought in again taken for the installed list.
TEST(ClearingSetAside, WhatTheRunBroughtInAndSetAsideIsDeletedFromTheTempDirectory) {
  RunSetup s;
  make_dir(s.dir.at("in"));
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}});
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  const std::map<std::string, std::string> incoming = {
      {"NODELIST.300", list_of(300, 2099)},
      {"NODEDIFF.555", std::string(4096, '\0')},
      {"NODELIST.TXT", "Read me first.\n"}};
  for (const auto &f : incoming) write_file(s.dir.at("in/" + f.first), f.second);
  RunResult r = s.run();
  EXPECT_EQ(5, r.exit_code) << r.output;
  for (const char *line :
       {"■ Deleted temp/NODELIST.300, set aside: dated more than 60 days ahead.\n",
        "■ Deleted temp/NODEDIFF.555, set aside: neither a dated list nor a nodediff.\n",
        "■ Deleted temp/NODELIST.TXT, set aside: neither a dated list nor a nodediff.\n"})
    EXPECT_NE(std::string::npos, r.output.find(line)) << r.output;
  EXPECT_EQ((std::vector<std::string>{"NODELIST.119", "razozaz.lck", "razozaz.rec"}),
            names_in(s.temp("")));
  for (const auto &f : incoming) EXPECT_EQ(f.second, read_file(s.dir.at("in/" + f.first)));
  // Next week the files without a date are not brought in again; the list
  // dated far ahead still is, and is still set aside.
  RunResult next = s.run();
  EXPECT_EQ(5, next.exit_code) << next.output;
  EXPECT_NE(std::string::npos,
            next.output.find("■ Deleted temp/NODELIST.300, set aside: dated more than 60 days "
                             "ahead.\n"))
      << next.output;
  EXPECT_EQ(std::string::npos, next.output.find("NODEDIFF.555")) << next.output;
  EXPECT_EQ(std::string::npos, next.output.find("NODELIST.TXT")) << next.output;
}

// Where the temp directory is also an incoming one, nothing is deleted.
TEST(ClearingSetAside, NothingIsDeletedInAnIncomingDirectory) {
  RunSetup s;
  make_dir(s.dir.at("in"));
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"PathToLists", "temp/"}});
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODELIST.TXT"), "Read me first.\n");
  write_file(s.dir.at("in/NODEDIFF.555"), std::string(4096, '\0'));
  RunResult r = s.run();
  EXPECT_EQ(8, r.exit_code) << r.output;
  EXPECT_EQ(std::string::npos, r.output.find("■ Deleted")) << r.output;
  EXPECT_EQ((std::vector<std::string>{"NODEDIFF.555", "NODELIST.119", "NODELIST.TXT",
                                      "razozaz.lck", "razozaz.rec"}),
            names_in(s.temp("")));
}

}  // namespace
