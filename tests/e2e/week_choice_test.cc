// Which lists and nodediffs a week takes, which it passes over and which
// it names as made for no list at hand, in whole runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"
#include "run_fixture.h"

namespace {

// The line that names a nodediff without a date in its first line.
std::string undated_line(const std::string &path) {
  return "■ The nodediff " + path +
         " gives no day number and year in its first line; it is not made for the current "
         "list!\n";
}

struct UndatedCase {
  const char *name;
  const char *list;     // in temp/, the installed list
  int day, year;        // its date
  const char *diff;     // in temp/
  std::string content;  // of the diff
  int exit_code;
};

void PrintTo(const UndatedCase &c, std::ostream *os) { *os << c.name; }

class UndatedDiff : public testing::TestWithParam<UndatedCase> {};

// A file under the next week's nodediff name whose first line gives no
// date is named and ends the run with 3, however short it is and in both
// forms of the name; one under another day's name is passed over.
TEST_P(UndatedDiff, UnderTheWeeksNameIsNamedWithThree) {
  const UndatedCase &c = GetParam();
  RunSetup s;
  s.write_ini();
  write_file(s.temp(c.list), list_of(c.day, c.year));
  write_file(s.temp(c.diff), c.content);
  RunResult r = s.run();
  EXPECT_EQ(c.exit_code, r.exit_code);
  std::string list = "temp/" + std::string(c.list);
  EXPECT_EQ(banner_text() +
                (c.exit_code == 3 ? undated_line("temp/" + std::string(c.diff)) +
                                        stays_line(list)
                                  : "■ No files to Process.\n■ Nothing new; " + list +
                                        " stays installed.\n"),
            r.output);
  EXPECT_EQ(c.content, read_file(s.temp(c.diff)));
}

const char kUndated[] = ";A Testnet Nodelist, issued once more\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, UndatedDiff,
    testing::Values(
        UndatedCase{"one_line", "NODELIST.119", 119, 1996, "NODEDIFF.126", kUndated, 3},
        UndatedCase{"one_line_without_its_line_end", "NODELIST.119", 119, 1996,
                    "NODEDIFF.126", ";A Testnet Nodelist", 3},
        UndatedCase{"empty", "NODELIST.119", 119, 1996, "NODEDIFF.126", "", 3},
        UndatedCase{"with_an_edit_script", "NODELIST.119", 119, 1996, "NODEDIFF.126",
                    std::string(kUndated) + "D1\r\nA1\r\n;S Testnet\r\n", 3},
        UndatedCase{"three_digits_with_an_edit_script", "NODELIST.002", 2, 2026,
                    "NODEDIFF.009", std::string(kUndated) + "C1\r\n", 3},
        UndatedCase{"three_digits_one_line", "NODELIST.002", 2, 2026, "NODEDIFF.009",
                    kUndated, 3},
        UndatedCase{"under_another_days_name", "NODELIST.119", 119, 1996, "NODEDIFF.200",
                    kUndated, 8}),
    PrintedCaseName());

// The list of day (1996) whose second line is the first line of next, so
// that the nodediff from it to next copies its first line from it: what
// that nodediff makes shows only once the list is at hand.
std::string list_carrying_header_of(int day, const std::string &next) {
  std::vector<std::string> lines = nodes_of_week(day);
  lines.insert(lines.begin(), next.substr(0, next.find("\r\n")));
  return make_nodelist(day, 1996, lines);
}

// Of two nodediffs made for the installed list, the week's own (day plus
// seven) is applied, not a daily one that comes first by name.
TEST(WeekChoice, OfTwoNodediffsForOneListTheWeeksOwnIsTaken) {
  RunSetup s;
  s.write_ini();
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODEDIFF.120"), diff_of(119, 1996, 120, 1996));
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "temp/NODELIST.119") +
                installed_line("temp/NODELIST.126", 126, 1996),
            r.output);
  EXPECT_FALSE(file_exists(s.temp("NODELIST.120")));
}

// The installed list named on the command line, or a copy of it, is the
// issue installed already, not a re-issue: the week has nothing new.
TEST(WeekChoice, TheInstalledListNamedOnTheCommandLineIsNoReissue) {
  struct Case {
    bool moving;
    const char *argument;
    const char *installed;
  } cases[] = {
      {true, "dest/NODELIST.119", "dest/NODELIST.119"},
      {false, "temp/NODELIST.119", "temp/NODELIST.119"},
      {false, "in/NODELIST.119", "temp/NODELIST.119"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.argument);
    RunSetup s;
    s.write_ini({{"MoveNNL", c.moving ? "1" : "0"}});
    make_dir(s.dir.at("in"));
    write_file(s.dir.at(c.installed), list_of(119, 1996));
    write_file(s.dir.at("in/NODELIST.119"), list_of(119, 1996));
    std::filesystem::last_write_time(s.dir.at(c.installed),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(24));
    RunResult r = s.run({c.argument});
    EXPECT_EQ(8, r.exit_code) << r.output;
    EXPECT_EQ(banner_text() + "■ No files to Process.\n■ Nothing new; " + c.installed +
                  " stays installed.\n",
              r.output);
    EXPECT_EQ(list_of(119, 1996), read_file(s.dir.at(c.installed)));
  }
}

// Each older list deleted at the destination is named on a line of its own.
TEST(WeekChoice, EachListDeletedAtTheDestinationGetsItsLine) {
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}, {"DeleteOldNodeList", "1"}});
  for (int day : {105, 112, 119})
    write_file(s.dir.at("dest/NODELIST." + std::to_string(day)), list_of(day, 1996));
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "dest/NODELIST.119") +
                "■ Moving nodelist...done.\n"
                "■ Deleted dest/NODELIST.105, a list older than the installed one.\n"
                "■ Deleted dest/NODELIST.112, a list older than the installed one.\n"
                "■ Deleted dest/NODELIST.119, a list older than the installed one.\n" +
                installed_line("dest/NODELIST.126", 126, 1996),
            r.output);
  EXPECT_EQ(std::vector<std::string>{"NODELIST.126"}, names_in(s.dir.at("dest")));
}

// A quiet week packs the installed list again when its archive is gone;
// when that packing fails the week ends with 9, not 8.
TEST(WeekChoice, AFailedRepackInAQuietWeekEndsWithNine) {
  RunSetup s;
  s.write_ini({{"ArchiveNewNodeList", "1"}});
  write_file(s.dir.at("razozaz.ini"),
             read_file(s.dir.at("razozaz.ini")) +
                 "[Archivers]\n1=ZIP\n[ZIP]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\n"
                 // Ends with 0 and leaves no archive.
                 "Compress=echo ^d ^s\n");
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  RunResult r = s.run();
  EXPECT_EQ(9, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos,
            r.output.find("■ The archive dest/NODELIST.ZIP is missing; the installed list "
                          "temp/NODELIST.119 is packed again.\n"))
      << r.output;
  EXPECT_FALSE(file_exists(s.dir.at("dest/NODELIST.ZIP")));
  EXPECT_EQ(list_of(119, 1996), read_file(s.temp("NODELIST.119")));
}

// Three nodediffs, the second and the third copying their first lines
// from the lists before them, which are made only in the run: the chain
// is planned on from each list it makes, up to the newest.
TEST(WeekChoice, AnOpenChainIsPlannedOnFromTheListItMade) {
  RunSetup s;
  s.write_ini();
  const std::string list140 = list_of(140, 1996);
  const std::string list133 = list_carrying_header_of(133, list140);
  const std::string list126 = list_carrying_header_of(126, list133);
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODEDIFF.126"), make_nodediff(list_of(119, 1996), list126));
  write_file(s.temp("NODEDIFF.133"), make_nodediff(list126, list133));
  write_file(s.temp("NODEDIFF.140"), make_nodediff(list133, list140));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "temp/NODELIST.119") +
                applied("temp/NODEDIFF.133", "temp/NODELIST.126") +
                applied("temp/NODEDIFF.140", "temp/NODELIST.133") +
                installed_line("temp/NODELIST.140", 140, 1996),
            r.output);
  EXPECT_EQ(list140, read_file(s.temp("NODELIST.140")));
}

// The chain from the installed list reaches day 126 and goes on by a
// nodediff whose result shows only once applied; a full list of another
// issue of day 126 ends there. The open chain reaches further and is
// taken, though the full list is the newer start.
TEST(WeekChoice, OfAClosedAndAnOpenChainToOneDateTheInstalledListsIsTaken) {
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}});
  const std::string list133 = list_of(133, 1996);
  const std::string list126 = list_carrying_header_of(126, list133);
  write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODELIST.B26"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.126"), make_nodediff(list_of(119, 1996), list126));
  write_file(s.temp("NODEDIFF.133"), make_nodediff(list126, list133));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "dest/NODELIST.119") +
                applied("temp/NODEDIFF.133", "temp/NODELIST.126") +
                "■ Moving nodelist...done.\n" + installed_line("dest/NODELIST.133", 133, 1996),
            r.output);
  EXPECT_EQ(list133, read_file(s.dir.at("dest/NODELIST.133")));
}

}  // namespace
