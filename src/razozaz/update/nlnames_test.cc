#include "nlnames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "captured_stdout.h"
#include "case_name.h"
#include "config_info.h"
#include "newest_list.h"
#include "scratch.h"
#include "text.h"

namespace {

// Sets the settings this module reads; every other member stays zero.
void set_settings(const std::string &temp_dir, const char *nl_name) {
  CI = ConfigInfo{};
  ASSERT_TRUE(copy_text(CI.TempDirectory, sizeof CI.TempDirectory, temp_dir.c_str()));
  ASSERT_TRUE(copy_text(CI.NodeListName, sizeof CI.NodeListName, nl_name));
}

// Creates each named file in dir with a little content.
void make_files(const ScratchDir &dir, const std::vector<std::string> &names) {
  for (const auto &n : names) write_file(dir.at(n), "x\r\n");
}

// Runs FindNewestNL on the temp directory and returns the path found, or
// "" with the result in *result; what it printed goes to *printed.
std::string find_newest(std::string *printed, NewestResult *result = nullptr) {
  WeekFile newest;
  CapturedStdout out;
  NewestResult found = FindNewestNL(CI.TempDirectory, "", &newest);
  *printed = out.text();
  if (result != nullptr) *result = found;
  return found == kNewestFound ? newest.path : "";
}

struct NewestCase {
  const char *name;
  std::vector<std::string> files;
  const char *nl_name;
  const char *expected;  // the name after the temp directory
};

void PrintTo(const NewestCase &c, std::ostream *os) { *os << c.name; }

class FindNewestNLCases : public testing::TestWithParam<NewestCase> {};

TEST_P(FindNewestNLCases, UndatedListsGoByTheirNumberUnderTheirOwnNames) {
  const NewestCase &c = GetParam();
  ScratchDir dir;
  make_files(dir, c.files);
  set_settings(dir.path() + "/", c.nl_name);
  std::string printed;
  EXPECT_EQ(dir.path() + "/" + c.expected, find_newest(&printed));
  EXPECT_EQ("", printed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindNewestNLCases,
    testing::Values(
        NewestCase{"highest_number", {"NODELIST.119", "NODELIST.126", "NODELIST.Z26", "NODELIST.TMP"},
                   "NODELIST", "NODELIST.126"},
        // The higher number wins, though the other list is the later one.
        NewestCase{"higher_number_though_earlier_list", {"NODELIST.362", "NODELIST.3"}, "NODELIST", "NODELIST.362"},
        // Real networks pad the day: the file keeps its own name.
        NewestCase{"three_digit_name_kept", {"NODELIST.008"}, "NODELIST", "NODELIST.008"},
        // The same number twice: the first name.
        NewestCase{"same_number_first_name", {"NODELIST.008", "NODELIST.8"}, "NODELIST", "NODELIST.008"},
        NewestCase{"no_day_number_own_name", {"NODELIST.ZIP"}, "NODELIST", "NODELIST.ZIP"},
        NewestCase{"no_extension_own_name", {"NODELIST"}, "NODELIST", "NODELIST"},
        // The name is the file's own, found case-blind.
        NewestCase{"found_case_blind", {"NODELIST.126"}, "nodelist", "NODELIST.126"},
        // Other base names are not lists of this one.
        NewestCase{"other_base_names_ignored", {"NODEDIFF.200", "NODELISTX.300", "NODELIST.5"}, "NODELIST",
                   "NODELIST.5"}),
    PrintedCaseName());

TEST(FindNewestNL, EmptyTempDirSearchesTheCurrentDirectory) {
  ScratchDir dir;
  make_files(dir, {"NODELIST.119", "NODELIST.126"});
  dir.enter();
  set_settings("", "NODELIST");
  std::string printed;
  EXPECT_EQ("NODELIST.126", find_newest(&printed));
}

TEST(FindNewestNL, NoListIsSaidByItsResultAndPrintsNothing) {
  ScratchDir dir;
  make_files(dir, {"NODEDIFF.126", "nodelist-old.txt"});
  set_settings(dir.path() + "/", "NODELIST");
  std::string printed;
  NewestResult result = kNewestFound;
  EXPECT_EQ("", find_newest(&printed, &result));
  EXPECT_EQ(kNewestNone, result);
  EXPECT_EQ("", printed);
}

TEST(FindNewestNL, APatternTooLongForAPathIsNotSearched) {
  set_settings("/" + std::string(247, 'd') + "/", "NODELIST");
  std::string printed;
  NewestResult result = kNewestFound;
  EXPECT_EQ("", find_newest(&printed, &result));
  EXPECT_EQ(kNewestTooLong, result);
}

struct DayCase {
  const char *name;
  const char *first_line;
  int16_t status, day, year;  // -1 for a value left untouched
};

void PrintTo(const DayCase &c, std::ostream *os) { *os << c.name; }

class GetNLDayCases : public testing::TestWithParam<DayCase> {};

TEST_P(GetNLDayCases, ReadsDayAfterTheMarkerAndYearAfterTheSecondComma) {
  const DayCase &c = GetParam();
  ScratchDir dir;
  write_file(dir.at("NODELIST.005"), std::string(c.first_line) + "\r\n,1,2,3\r\n");
  set_settings(dir.path() + "/", "NODELIST");
  int16_t day = -1, year = -1;
  EXPECT_EQ(c.status, GetNLDay(dir.at("NODELIST.005").c_str(), day, year));
  EXPECT_EQ(c.day, day);
  EXPECT_EQ(c.year, year);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GetNLDayCases,
    testing::Values(
        DayCase{"day_and_year", ";A Nodelist for Friday, January 5, 1996 -- Day number 005 : 12345",
                0, 5, 1996},
        // The second comma is the one after "Zone 1"; no number follows it.
        DayCase{"no_number_after_the_second_comma", ";A Nodelist, Zone 1, for Friday, January 5, 1996 -- Day number 005 : 1",
                0, 5, 0},
        DayCase{"no_second_comma", ";A Nodelist for Friday January 5, 1996 -- Day number 126 : 12345",
                1, 126, -1},
        // The marker is compared as written.
        DayCase{"marker_compared_as_written", ";A Nodelist for Friday, January 5, 1996 -- day number 005 : 12345",
                1, -1, -1},
        DayCase{"blanks_before_the_day", ";A Nodelist for Thursday, December 31, 2026 -- Day number   365 : 7",
                0, 365, 2026}),
    PrintedCaseName());

TEST(GetNLDay, MissingOrEmptyListGivesOneAndTouchesNothing) {
  ScratchDir dir;
  write_file(dir.at("EMPTY.1"), "");
  set_settings(dir.path() + "/", "NODELIST");
  for (const char *name : {"EMPTY.1", "MISSING.1"}) {
    int16_t day = -1, year = -1;
    EXPECT_EQ(1, GetNLDay(dir.at(name).c_str(), day, year)) << name;
    EXPECT_EQ(-1, day);
    EXPECT_EQ(-1, year);
  }
}

struct AddCase {
  int16_t year, day, change, new_year, new_day;
};

TEST(AddDay, MovesOnAcrossOneYearEndOfTheGregorianCalendar) {
  const AddCase cases[] = {
      {1996, 362, 7, 1997, 3},   {1995, 362, 7, 1996, 4},
      {2000, 362, 7, 2001, 3},   {1900, 362, 7, 1901, 4},
      {1996, 359, 7, 1996, 366}, {1995, 358, 7, 1995, 365},
      {1996, 1, 7, 1996, 8},     {2026, 362, 7, 2027, 4},
      {2100, 365, 7, 2101, 7},   {2027, 4, 7, 2027, 11},
  };
  for (const AddCase &c : cases) {
    int16_t year = c.year, day = c.day;
    AddDay(year, day, c.change);
    EXPECT_EQ(c.new_year, year) << c.year << "/" << c.day;
    EXPECT_EQ(c.new_day, day) << c.year << "/" << c.day;
  }
}

struct DayFileCase {
  const char *name;
  std::vector<std::string> files;
  int day;
  DayFileResult result;
  const char *expected;  // the name after the directory
};

void PrintTo(const DayFileCase &c, std::ostream *os) { *os << c.name; }

class FindDayFileCases : public testing::TestWithParam<DayFileCase> {};

TEST_P(FindDayFileCases, TakesThePlainNameElseTheThreeDigitOne) {
  const DayFileCase &c = GetParam();
  ScratchDir dir;
  make_files(dir, c.files);
  std::string prefix = dir.path() + "/";
  char name[kTextSize];
  EXPECT_EQ(c.result,
            find_day_file(name, sizeof name, prefix.c_str(), "NODEDIFF", c.day));
  EXPECT_EQ(prefix + c.expected, name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindDayFileCases,
    testing::Values(
        DayFileCase{"plain", {"NODEDIFF.3"}, 3, kDayFileFound, "NODEDIFF.3"},
        DayFileCase{"three_digits", {"NODEDIFF.003"}, 3, kDayFileFound, "NODEDIFF.003"},
        DayFileCase{"plain_before_three_digits", {"NODEDIFF.003", "NODEDIFF.3"}, 3, kDayFileFound, "NODEDIFF.3"},
        DayFileCase{"two_digits_padded", {"NODEDIFF.045"}, 45, kDayFileFound, "NODEDIFF.045"},
        DayFileCase{"three_digits_of_day_126", {"NODEDIFF.126"}, 126, kDayFileFound, "NODEDIFF.126"},
        // Names are matched without regard to case, as on DOS.
        DayFileCase{"case_blind", {"nodediff.003"}, 3, kDayFileFound, "NODEDIFF.003"},
        // Only the same day counts, and only as a file, not a directory.
        DayFileCase{"other_days_are_missing", {"NODEDIFF.030", "NODEDIFF.0003"}, 3, kDayFileMissing,
                    "NODEDIFF.3"},
        DayFileCase{"none", {}, 8, kDayFileMissing, "NODEDIFF.8"}),
    PrintedCaseName());

TEST(FindDayFile, ADirectoryOfThatNameIsNoFile) {
  ScratchDir dir;
  ASSERT_EQ(0, make_dir(dir.at("NODEDIFF.003")));
  std::string prefix = dir.path() + "/";
  char name[kTextSize];
  EXPECT_EQ(kDayFileMissing,
            find_day_file(name, sizeof name, prefix.c_str(), "NODEDIFF", 3));
}

TEST(FindDayFile, ANameTooLongForAPathIsRefusedWithALine) {
  // The plain name fits in 254 characters with day 9, not with day 10.
  std::string dir = "/" + std::string(242, 'd') + "/";
  char name[kTextSize];
  CapturedStdout out;
  EXPECT_EQ(kDayFileMissing,
            find_day_file(name, sizeof name, dir.c_str(), "NODEDIFF", 9));
  EXPECT_EQ(254u, strlen(name));
  EXPECT_EQ(kDayFileTooLong,
            find_day_file(name, sizeof name, dir.c_str(), "NODEDIFF", 10));
  EXPECT_STREQ("", name);
  std::string printed = out.text();
  EXPECT_EQ("■ Name too long for a path (over 254 characters): " + dir +
                "NODEDIFF.10\n",
            printed);
}

TEST(MakeDayName, WritesThePlainDecimalForm) {
  char name[kTextSize];
  ASSERT_TRUE(make_day_name(name, sizeof name, "temp/", "NODELIST", 8));
  EXPECT_STREQ("temp/NODELIST.8", name);
  char small[12];
  EXPECT_FALSE(make_day_name(small, sizeof small, "temp/", "NODELIST", 8));
  EXPECT_STREQ("", small);
}

// A new list's name takes the form of the list it is made from: three
// digits after a three-digit extension, plain decimal otherwise.
TEST(DayForm, FollowsTheExtensionOfTheOldList) {
  struct Case {
    const char *old_list;
    int day;
    const char *new_list;
  };
  const Case cases[] = {
      {"temp/NODELIST.362", 4, "temp/NODELIST.004"},
      {"temp/NODELIST.004", 11, "temp/NODELIST.011"},
      {"temp/NODELIST.119", 126, "temp/NODELIST.126"},
      {"temp/NODELIST.4", 11, "temp/NODELIST.11"},
      {"temp/NODELIST.36", 43, "temp/NODELIST.43"},
      {"NODELIST.1", 8, "temp/NODELIST.8"},
      {"temp/NODELIST.Z62", 4, "temp/NODELIST.4"},
      {"temp/NODELIST.0362", 4, "temp/NODELIST.4"},
      {"temp/NODELIST", 4, "temp/NODELIST.4"},
      {"in.362/NODELIST", 4, "temp/NODELIST.4"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.old_list);
    char name[kTextSize];
    ASSERT_TRUE(make_day_name_in(name, sizeof name, "temp/", "NODELIST", c.day,
                                 day_form_of(c.old_list)));
    EXPECT_STREQ(c.new_list, name);
  }
  char small[12];
  EXPECT_FALSE(make_day_name_in(small, sizeof small, "temp/", "NODELIST", 4, kDayThreeDigits));
  EXPECT_STREQ("", small);
}

}  // namespace
