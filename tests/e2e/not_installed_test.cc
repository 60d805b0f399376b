// A new list that passed its check but could not be packed or moved: the
// run ends with 9 after a line that says why, the list is not lost, and
// what is in the way stays as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "archive_test_support.h"
#include "case_name.h"
#include "run_fixture.h"

namespace {

struct NotInstalledCase {
  const char *name;
  std::map<std::string, std::string> settings;  // changes to RunSetup's razozaz.ini
  std::map<std::string, std::string> week;      // what the week brings to temp/
  const char *in_the_way;                       // the file at dest/ that may not be replaced
  const char *reason;                           // the start of the line that says why
};

void PrintTo(const NotInstalledCase &c, std::ostream *os) { *os << c.name; }

class NotInstalled : public testing::TestWithParam<NotInstalledCase> {};

TEST_P(NotInstalled, EndsWithNineAndKeepsTheList) {
  const NotInstalledCase &c = GetParam();
  RunSetup s;
  s.write_ini(c.settings);
  write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) + example_archivers());
  write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
  const std::string old_text = "what is there already\r\n";
  write_file(s.dir.at(std::string("dest/") + c.in_the_way), old_text);
  for (const auto &f : c.week) write_file(s.temp(f.first), f.second);
  RunResult r = s.run();
  EXPECT_EQ(9, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos, r.output.find(std::string("\n") + c.reason)) << r.output;
  // Nothing is said to be installed; the list installed before stays, and
  // the new one waits in the temp directory for the next run.
  EXPECT_EQ(std::string::npos, r.output.find("■ Full node list")) << r.output;
  EXPECT_EQ(std::string::npos, r.output.find("■ Installed ")) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("■ dest/NODELIST.119 stays installed.\n"))
      << r.output;
  EXPECT_EQ(list_of(126, 1996), read_file(s.temp("NODELIST.126")));
  if (std::string(c.in_the_way) != "NODELIST.126") {
    EXPECT_FALSE(file_exists(s.dir.at("dest/NODELIST.126")));
  }
  EXPECT_EQ(old_text, read_file(s.dir.at(std::string("dest/") + c.in_the_way)));
  EXPECT_EQ(list_of(119, 1996), read_file(s.dir.at("dest/NODELIST.119")));
}

const std::map<std::string, std::string> kFullListWeek = {{"NODELIST.126", list_of(126, 1996)}};
const std::map<std::string, std::string> kDiffWeek = {
    {"NODEDIFF.126", diff_of(119, 1996, 126, 1996)}};

INSTANTIATE_TEST_SUITE_P(
    Table, NotInstalled,
    testing::Values(
        NotInstalledCase{"full_list_move_refused",
                         {{"MoveNNL", "1"}},
                         kFullListWeek,
                         "NODELIST.126",
                         "■ dest/NODELIST.126 exists and OverwriteExisting is not 1"},
        // No command runs: the archive may not be replaced.
        NotInstalledCase{"full_list_archive_kept",
                         {{"ArchiveNewNodeList", "1"}, {"DeleteNNLArchiveIfExists", "0"}, {"MoveNNL", "1"}},
                         kFullListWeek,
                         "NODELIST.ZIP",
                         "■ The archive dest/NODELIST.ZIP exists and DeleteNNLArchiveIfExists is "
                         "not 1; the list is not packed!"},
        NotInstalledCase{"diff_week_archive_kept",
                         {{"ArchiveNewNodeList", "1"}, {"DeleteNNLArchiveIfExists", "0"},
                          {"MoveNNL", "1"}},
                         kDiffWeek,
                         "NODELIST.ZIP",
                         "■ The archive dest/NODELIST.ZIP exists and DeleteNNLArchiveIfExists is "
                         "not 1; the list is not packed!"}),
    PrintedCaseName());

}  // namespace
