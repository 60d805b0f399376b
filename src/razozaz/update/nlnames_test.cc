#include "nlnames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config_info.h"
#include "scratch.h"
#include "text.h"

namespace {

// Sets the settings this module reads; every other member stays zero.
void set_settings(const std::string &temp_dir, const char *nl_name) {
  CI = ConfigInfo{};
  ASSERT_TRUE(copy_text(CI.TempDir, sizeof CI.TempDir, temp_dir.c_str()));
  ASSERT_TRUE(copy_text(CI.NLName, sizeof CI.NLName, nl_name));
}

// Creates each named file in dir with a little content.
void make_files(const ScratchDir &dir, const std::vector<std::string> &names) {
  for (const auto &n : names) write_file(dir.at(n), "x\r\n");
}

// Runs FindNewestNL and returns the name; its output goes to *printed.
std::string find_newest(std::string *printed) {
  char name[kTextSize];
  memset(name, 'z', sizeof name);
  testing::internal::CaptureStdout();
  FindNewestNL(name);
  *printed = testing::internal::GetCapturedStdout();
  return name;
}

struct NewestCase {
  std::vector<std::string> files;
  const char *nl_name;
  const char *expected;  // the name after the temp directory
};

class FindNewestNLCases : public testing::TestWithParam<NewestCase> {};

TEST_P(FindNewestNLCases, ReturnsTheHighestNumberUnderTheFilesOwnForm) {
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
        NewestCase{{"NODELIST.119", "NODELIST.126", "NODELIST.Z26", "NODELIST.TMP"},
                   "NODELIST", "NODELIST.126"},
        // The higher number wins, though the other list is the later one.
        NewestCase{{"NODELIST.362", "NODELIST.3"}, "NODELIST", "NODELIST.362"},
        // Real networks pad the day: the file keeps its own name.
        NewestCase{{"NODELIST.008"}, "NODELIST", "NODELIST.008"},
        NewestCase{{"NODELIST.008", "NODELIST.8"}, "NODELIST", "NODELIST.8"},
        NewestCase{{"NODELIST.ZIP"}, "NODELIST", "NODELIST.0"},
        NewestCase{{"NODELIST"}, "NODELIST", "NODELIST.0"},
        // The name is spelled as the setting spells it.
        NewestCase{{"NODELIST.126"}, "nodelist", "nodelist.126"},
        // Other base names are not lists of this one.
        NewestCase{{"NODEDIFF.200", "NODELISTX.300", "NODELIST.5"}, "NODELIST",
                   "NODELIST.5"}));

TEST(FindNewestNL, EmptyTempDirSearchesTheCurrentDirectory) {
  ScratchDir dir;
  make_files(dir, {"NODELIST.119", "NODELIST.126"});
  dir.enter();
  set_settings("", "NODELIST");
  std::string printed;
  EXPECT_EQ("NODELIST.126", find_newest(&printed));
}

TEST(FindNewestNL, NoListPrintsItsLineAndGivesAnEmptyName) {
  ScratchDir dir;
  make_files(dir, {"NODEDIFF.126", "nodelist-old.txt"});
  set_settings(dir.path() + "/", "NODELIST");
  std::string printed;
  EXPECT_EQ("", find_newest(&printed));
  EXPECT_EQ("\n■ No Nodelist found!\n", printed);
}

TEST(FindNewestNL, APatternTooLongForAPathIsNotSearched) {
  set_settings("/" + std::string(247, 'd') + "/", "NODELIST");
  std::string printed;
  EXPECT_EQ("", find_newest(&printed));
  EXPECT_NE(std::string::npos, printed.find("■ Name too long for a path"));
}

struct DayCase {
  const char *first_line;
  int16_t status, day, year;  // -1 for a value left untouched
};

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
        DayCase{";A Nodelist for Friday, January 5, 1996 -- Day number 005 : 12345",
                0, 5, 1996},
        // The second comma is the one after "Zone 1"; no number follows it.
        DayCase{";A Nodelist, Zone 1, for Friday, January 5, 1996 -- Day number 005 : 1",
                0, 5, 0},
        DayCase{";A Nodelist for Friday January 5, 1996 -- Day number 126 : 12345",
                1, 126, -1},
        // The marker is compared as written.
        DayCase{";A Nodelist for Friday, January 5, 1996 -- day number 005 : 12345",
                1, -1, -1},
        DayCase{";A Nodelist for Thursday, December 31, 2026 -- Day number   365 : 7",
                0, 365, 2026}));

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
  std::vector<std::string> files;
  int day;
  DayFileResult result;
  const char *expected;  // the name after the directory
};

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
        DayFileCase{{"NODEDIFF.3"}, 3, kDayFileFound, "NODEDIFF.3"},
        DayFileCase{{"NODEDIFF.003"}, 3, kDayFileFound, "NODEDIFF.003"},
        DayFileCase{{"NODEDIFF.003", "NODEDIFF.3"}, 3, kDayFileFound, "NODEDIFF.3"},
        DayFileCase{{"NODEDIFF.045"}, 45, kDayFileFound, "NODEDIFF.045"},
        DayFileCase{{"NODEDIFF.126"}, 126, kDayFileFound, "NODEDIFF.126"},
        // Names are matched without regard to case, as on DOS.
        DayFileCase{{"nodediff.003"}, 3, kDayFileFound, "NODEDIFF.003"},
        // Only the same day counts, and only as a file, not a directory.
        DayFileCase{{"NODEDIFF.030", "NODEDIFF.0003"}, 3, kDayFileMissing,
                    "NODEDIFF.3"},
        DayFileCase{{}, 8, kDayFileMissing, "NODEDIFF.8"}));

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
  testing::internal::CaptureStdout();
  EXPECT_EQ(kDayFileMissing,
            find_day_file(name, sizeof name, dir.c_str(), "NODEDIFF", 9));
  EXPECT_EQ(254u, strlen(name));
  EXPECT_EQ(kDayFileTooLong,
            find_day_file(name, sizeof name, dir.c_str(), "NODEDIFF", 10));
  EXPECT_STREQ("", name);
  std::string printed = testing::internal::GetCapturedStdout();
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

}  // namespace
