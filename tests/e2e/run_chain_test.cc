// Whole runs: the starting list, the weekly chain and the exit codes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "case_name.h"
#include "run_fixture.h"

namespace {

TEST(RunChain, TwoApplicationsThenNoneMovesTheNewestListAndExitsZero) {
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}});
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "temp/NODELIST.119") +
                applied("temp/NODEDIFF.133", "temp/NODELIST.126") +
                "■ Moving nodelist...done.\n" + installed_line("dest/NODELIST.133", 133, 1996),
            r.output);
  EXPECT_EQ(list_of(133, 1996), read_file(s.dir.at("dest/NODELIST.133")));
  EXPECT_FALSE(file_exists(s.temp("NODELIST.133")));
  EXPECT_EQ(list_of(126, 1996), read_file(s.temp("NODELIST.126")));
}

// A nodediff made for a list this node never got (a missed week) is named
// with the list it needs, and nothing is packed or moved.
TEST(RunChain, MissedWeekNamesTheListTheDiffNeeds) {
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}, {"ArchiveNewNodeList", "1"}});
  write_file(s.dir.at("razozaz.ini"),
             read_file(s.dir.at("razozaz.ini")) + "[Archivers]\n1=ZIP\n[ZIP]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\n"
             "Compress=zip -j -q ^d ^s\n");
  // The list of day 119 is installed already, so a copy of it is nothing new.
  write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  RunResult r = s.run();
  EXPECT_EQ(3, r.exit_code);
  EXPECT_EQ(banner_text() +
                "■ The nodediff temp/NODEDIFF.133 is made for the list of day 126 of 1996, "
                "CRC " + header_crc(list_of(126, 1996)) +
                ", which is not at hand; fetch that list, or a newer full list!\n" +
                stays_line("dest/NODELIST.119"),
            r.output);
  EXPECT_EQ(list_of(119, 1996), read_file(s.dir.at("dest/NODELIST.119")));
  EXPECT_FALSE(file_exists(s.dir.at("dest/NODELIST.ZIP")));
}

TEST(RunChain, BadCrcInTheSecondDiffEndsWithSixAndMovesTheLastGoodList) {
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}});
  std::string good = list_of(133, 1996);
  std::string damaged = good;
  damaged.replace(damaged.find("Beacon_Hill"), 11, "Beacon_Hall");
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  write_file(s.temp("NODEDIFF.133"), make_nodediff(list_of(126, 1996), damaged));
  // A further week's diff is there, but the chain ends at the failure.
  write_file(s.temp("NODEDIFF.140"), diff_of(133, 1996, 140, 1996));
  RunResult r = s.run();
  EXPECT_EQ(6, r.exit_code);
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "temp/NODELIST.119") +
                "■ Appling temp/NODEDIFF.133 to temp/NODELIST.126: 100%\n"
                "    Checking New Node List...\n"
                "      CRC values don't match, something went wrong!\n"
                "           Embeded CRC: " +
                crc_digits(crc_after_first_line(good)) +
                "\n"
                "        Calculated CRC: " +
                crc_digits(crc_after_first_line(damaged)) +
                "\n"
                "■ Moving nodelist...done.\n" +
                installed_line("dest/NODELIST.126", 126, 1996),
            r.output);
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/NODELIST.126")));
  EXPECT_FALSE(file_exists(s.temp("NODELIST.133")));
  EXPECT_FALSE(file_exists(s.dir.at("dest/NODELIST.133")));
  EXPECT_FALSE(file_exists(s.temp("NODELIST.140")));
  EXPECT_EQ(diff_of(133, 1996, 140, 1996), read_file(s.temp("NODEDIFF.140")));
}

// The week's diff made for another list of the same day (one issued again,
// which this node lacks) is named with the list it needs; one made for an
// older list is a stale copy, and there is nothing to do.
TEST(RunChain, WeeksDiffForAnotherListIsWrongAndForAnOlderOneStale) {
  const std::string reissue = make_nodelist(119, 1996, {",7,Reissued,Marrowick_TW,X,-,300,CM"});
  struct Case {
    std::string made_for;
    int exit_code;
    std::string output;
  } cases[] = {
      {reissue, 3,
       "■ The nodediff temp/NODEDIFF.126 is made for the list of day 119 of 1996, CRC " +
           header_crc(reissue) +
           ", which is not at hand; fetch that list, or a newer full list!\n■ "
           "temp/NODELIST.119 stays installed.\n"},
      {list_of(112, 1996), 8,
       "■ No files to Process.\n■ Nothing new; temp/NODELIST.119 stays installed.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.exit_code);
    RunSetup s;
    s.write_ini();
    write_file(s.temp("NODELIST.119"), list_of(119, 1996));
    write_file(s.temp("NODEDIFF.126"), make_nodediff(c.made_for, list_of(126, 1996)));
    RunResult r = s.run();
    EXPECT_EQ(c.exit_code, r.exit_code);
    EXPECT_EQ(banner_text() + c.output, r.output);
    EXPECT_EQ(list_of(119, 1996), read_file(s.temp("NODELIST.119")));
  }
}

// The installed day's list issued again, arriving later, is installed as
// the network's current issue, and the run's last line says so.
TEST(RunChain, AReissueArrivingLaterIsInstalledAndSummed) {
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}, {"OverwriteExisting", "1"}});
  write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
  std::filesystem::last_write_time(s.dir.at("dest/NODELIST.119"),
                                   std::filesystem::file_time_type::clock::now() -
                                       std::chrono::hours(24));
  const std::string again = make_nodelist(119, 1996, {",7,Reissued,Marrowick_TW,X,-,300,CM"});
  write_file(s.temp("NODELIST.119"), again);
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + "■ Moving nodelist...done.\n"
                            "■ Re-issued node list dest/NODELIST.119 installed.\n"
                            "■ Installed dest/NODELIST.119, day 119 of 1996, CRC " +
                header_crc(again) + ".\n",
            r.output);
  EXPECT_EQ(again, read_file(s.dir.at("dest/NODELIST.119")));
}

struct YearEndCase {
  int day, year;         // the starting list
  int next_day, next_year;  // the diff that must be found
  const char *diff_name;
  const char *new_list;  // its extension takes the form of the starting list's
};

// "362_of_1995_to_NODEDIFF.4": the starting list and the diff it must find.
void PrintTo(const YearEndCase &c, std::ostream *os) {
  *os << c.day << "_of_" << c.year << "_to_" << c.diff_name;
}

class RunYearEnd : public testing::TestWithParam<YearEndCase> {};

TEST_P(RunYearEnd, FindsTheDiffOfTheNextWeek) {
  const YearEndCase &c = GetParam();
  RunSetup s;
  s.write_ini({{"DeleteNodeDiffs", "1"}, {"DeleteOldNodeList", "1"}});
  std::string start = "NODELIST." + std::to_string(c.day);
  write_file(s.temp(start), list_of(c.day, c.year));
  write_file(s.temp(c.diff_name), diff_of(c.day, c.year, c.next_day, c.next_year));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + applied(std::string("temp/") + c.diff_name, "temp/" + start) +
                installed_line(std::string("temp/") + c.new_list, c.next_day, c.next_year),
            r.output);
  // What was applied is gone.
  EXPECT_EQ(list_of(c.next_day, c.next_year), read_file(s.temp(c.new_list)));
  EXPECT_FALSE(file_exists(s.temp(c.diff_name)));
  EXPECT_FALSE(file_exists(s.temp(start)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunYearEnd,
    testing::Values(YearEndCase{362, 1995, 4, 1996, "NODEDIFF.4", "NODELIST.004"},
                    YearEndCase{362, 1996, 3, 1997, "NODEDIFF.3", "NODELIST.003"},
                    YearEndCase{362, 2000, 3, 2001, "NODEDIFF.3", "NODELIST.003"},
                    YearEndCase{1, 1996, 8, 1996, "NODEDIFF.8", "NODELIST.8"},
                    // Real networks name the weekly files with three digits.
                    YearEndCase{362, 1996, 3, 1997, "NODEDIFF.003", "NODELIST.003"},
                    YearEndCase{8, 1996, 15, 1996, "NODEDIFF.015", "NODELIST.15"}),
    PrintedCaseName());

TEST(RunChain, AThreeDigitStartingListIsTakenUnderItsOwnName) {
  RunSetup s;
  s.write_ini();
  write_file(s.temp("NODELIST.008"), list_of(8, 1996));
  write_file(s.temp("NODEDIFF.015"), diff_of(8, 1996, 15, 1996));
  write_file(s.temp("NODEDIFF.022"), diff_of(15, 1996, 22, 1996));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.015", "temp/NODELIST.008") +
                applied("temp/NODEDIFF.022", "temp/NODELIST.015") +
                installed_line("temp/NODELIST.022", 22, 1996),
            r.output);
  EXPECT_EQ(list_of(22, 1996), read_file(s.temp("NODELIST.022")));
}

struct FailedStartCase {
  const char *name;
  std::vector<std::string> args;
  std::string expected_output;  // after the banner; "@" stands for the scratch directory
  int exit_code;
};

void PrintTo(const FailedStartCase &c, std::ostream *os) { *os << c.name; }

class RunFailedStart : public testing::TestWithParam<FailedStartCase> {};

// Lays out: razozaz.ini (unless the case is "no_ini"), a list without a
// day number in bad/, and a diff that would apply to nothing.
TEST_P(RunFailedStart, PrintsWhyAndAppliesMovesAndPacksNothing) {
  const FailedStartCase &c = GetParam();
  RunSetup s;
  if (std::string(c.name) != "no_ini") s.write_ini({{"MoveNNL", "1"}});
  make_dir(s.dir.at("bad"));
  write_file(s.dir.at("bad/NODELIST.119"),
             ";A Testnet Nodelist for Friday, April 28, 1996 : 0\r\n,1,A\r\n");
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  RunResult r = s.run(c.args);
  EXPECT_EQ(c.exit_code, r.exit_code);
  EXPECT_EQ(banner_text() + in_dir(c.expected_output, s.dir.path()), r.output);
  EXPECT_TRUE(file_exists(s.temp("NODEDIFF.126")));
  EXPECT_FALSE(file_exists(s.temp("NODELIST.126")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunFailedStart,
    testing::Values(
        FailedStartCase{"no_ini", {}, "■ INI file not found!.\n    Looked for @/razozaz.ini\n", 7},
        FailedStartCase{"no_list", {}, "\n■ No Nodelist found!\n■ No list is installed yet.\n",
                        1},
        FailedStartCase{"missing_argument",
                        {"in/NODELIST.119"},
                        "■ Could not find the nodelist " + native_path("in/NODELIST.119") + "!\n",
                        1},
        FailedStartCase{"no_day_number",
                        {"bad/NODELIST.119"},
                        "■ No day number and year in the first line of "
                        "temp/NODELIST.119!\n■ No list is installed yet.\n",
                        1}),
    PrintedCaseName());

}  // namespace
