/*
 * Checks the header parsing, day arithmetic and file naming of nlnames.h with tables of inputs and
 * the exact results expected. Most tests walk a local table in a loop and name the failing row
 * through SCOPED_TRACE or the failure message, while the GetNLDay table is a parameterised suite
 * with one test per row. The GetNLDay tests go through real files in a ScratchDir; the others work
 * on strings and numbers. Settings are built from a zeroed ConfigInfo inside each test, so the
 * tests share no state and may run in any order.
 */
#include "nlnames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "captured_stdout.h"
#include "case_name.h"
#include "config_info.h"
#include "scratch.h"
#include "text.h"

namespace {

struct DayCase {
  const char *name;
  const char *first_line;
  int16_t status, day, year;  // -1 for a value left untouched
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of DayCase. Without it a row would be printed as raw bytes.
void PrintTo(const DayCase &c, std::ostream *os) { *os << c.name; }

class GetNLDayCases : public testing::TestWithParam<DayCase> {};

TEST_P(GetNLDayCases, ReadsDayAfterTheMarkerAndYearAfterTheSecondComma) {
  const DayCase &c = GetParam();
  ScratchDir dir;
  // The second line is there to prove that reading stops after the first. In no_second_comma the
  // header holds one comma, so a reader that ran on into ",1,2,3" would find a second one and
  // return 0.
  write_file(dir.at("NODELIST.005"), std::string(c.first_line) + "\r\n,1,2,3\r\n");
  // No row expects -1 from a successful read, so a -1 left over shows that the parameter was not
  // written.
  int16_t day = -1, year = -1;
  EXPECT_EQ(c.status, GetNLDay(dir.at("NODELIST.005").c_str(), day, year, 0));
  EXPECT_EQ(c.day, day);
  EXPECT_EQ(c.year, year);
}

// A status of 1 does not mean that both values are untouched. The day is stored before the commas
// are searched, so no_second_comma yields 126 with the year still -1, whereas a missing marker
// returns before either is stored. Numbers are read in base 10, so "005" gives 5.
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

// The two names fail at different steps, EMPTY.1 when its first line is read and MISSING.1 when it
// is opened. Both return before parse_nl_day is reached.
TEST(GetNLDay, MissingOrEmptyListGivesOneAndTouchesNothing) {
  ScratchDir dir;
  write_file(dir.at("EMPTY.1"), "");
  for (const char *name : {"EMPTY.1", "MISSING.1"}) {
    int16_t day = -1, year = -1;
    EXPECT_EQ(1, GetNLDay(dir.at(name).c_str(), day, year, 0)) << name;
    EXPECT_EQ(-1, day);
    EXPECT_EQ(-1, year);
  }
}

struct AddCase {
  int16_t year, day, change, new_year, new_day;
};

TEST(AddDay, MovesOnAcrossOneYearEndOfTheGregorianCalendar) {
  // The length of the starting year decides the wrap: 362 + 7 = 369, which is day 3 after the 366
  // days of 1996 but day 4 after the 365 of 1995. 2000 counts as a leap year and 1900 does not.
  // The rows that land on 366 and 365 exactly check that the last day of a year does not wrap.
  const AddCase cases[] = {
      {1996, 362, 7, 1997, 3},   {1995, 362, 7, 1996, 4},
      {2000, 362, 7, 2001, 3},   {1900, 362, 7, 1901, 4},
      {1996, 359, 7, 1996, 366}, {1995, 358, 7, 1995, 365},
      {1996, 1, 7, 1996, 8},     {2026, 362, 7, 2027, 4},
      {2100, 365, 7, 2101, 7},   {2027, 4, 7, 2027, 11},
  };
  for (const AddCase &c : cases) {
    // AddDay changes its arguments in place, so copies are passed and the row keeps its starting
    // values for the failure message.
    int16_t year = c.year, day = c.day;
    AddDay(year, day, c.change);
    EXPECT_EQ(c.new_year, year) << c.year << "/" << c.day;
    EXPECT_EQ(c.new_day, day) << c.year << "/" << c.day;
  }
}

TEST(MakeDayName, WritesThePlainDecimalForm) {
  char name[kTextSize];
  ASSERT_TRUE(make_day_name(name, sizeof name, "temp/", "NODELIST", 8));
  EXPECT_STREQ("temp/NODELIST.8", name);
  // "temp/NODELIST.8" needs 16 bytes with its terminator, so 12 are too few; the name must then
  // come back empty, not cut short.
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

// Every name razozaz writes is spelled as its setting, whatever the
// letters of the file it came from.
TEST(InstalledListName, IsTheSettingWithTheDay) {
  struct Case {
    const char *new_name;
    int move, rename;
    int day;
    DayForm form;
    const char *path;
  };
  // The last two rows separate the two flags. With both set, the path is MoveTo + NewName and
  // neither day nor form shows in it; RenameWithMove without MoveNNL changes nothing, and the
  // day-numbered name stays.
  const Case cases[] = {
      {"tqwnet", 1, 0, 332, kDayThreeDigits, "nodelist/tqwnet.332"},
      {"FSXNET", 1, 0, 283, kDayThreeDigits, "nodelist/FSXNET.283"},
      {"NODELIST", 1, 0, 8, kDayPlain, "nodelist/NODELIST.8"},
      {"NODELIST", 1, 1, 8, kDayPlain, "nodelist/NODELIST.TXT"},
      {"NODELIST", 0, 1, 8, kDayThreeDigits, "temp/NODELIST.008"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    ConfigInfo settings{};
    copy_text(settings.NewNodeListName, sizeof settings.NewNodeListName, c.new_name);
    copy_text(settings.MoveTo, sizeof settings.MoveTo, "nodelist/");
    copy_text(settings.NewName, sizeof settings.NewName, "NODELIST.TXT");
    settings.MoveNNL = static_cast<uint8_t>(c.move);
    settings.RenameWithMove = static_cast<uint8_t>(c.rename);
    char path[kTextSize];
    // The directory must match MoveNNL here, because installed_list_name uses dir as given and
    // does not choose between MoveTo and the temp directory itself.
    ASSERT_TRUE(installed_list_name(settings, c.move ? "nodelist/" : "temp/", c.day, c.form, path));
    EXPECT_STREQ(c.path, path);
  }
}

// A hub's nodediff is never named like a list unless its setting says so;
// a re-issue's nodediff takes a name of its own beside the day's.
TEST(HubDiffName, NeverAListsNameByDefault) {
  struct Case {
    const char *list_name, *diff_name, *made_name, *to;
    int day;
    char letter;
    const char *path;
  };
  // "hub" and "hub/" must give the same path, since a separator is added where it is missing.
  // TQWNET against tqwnet shows that letter case is ignored when the diff name is compared with
  // the list name, and FSXDIFF that a name set explicitly wins. With a letter, the form no longer
  // matters: day 304 becomes 304 % 100 = 4, written "04".
  const Case cases[] = {
      {"NODELIST", "NODEDIFF", "", "hub", 11, '\0', "hub/NODEDIFF.011"},
      {"FSXNET", "FSXNET", "", "hub/", 234, '\0', "hub/NODEDIFF.234"},
      {"tqwnet", "TQWNET", "", "hub", 354, '\0', "hub/NODEDIFF.354"},
      {"FSXNET", "FSXNET", "FSXDIFF", "hub", 234, '\0', "hub/FSXDIFF.234"},
      {"NODELIST", "NODEDIFF", "", "hub", 2, 'D', "hub/NODEDIFF.D02"},
      {"NODELIST", "NODEDIFF", "", "hub", 304, 'D', "hub/NODEDIFF.D04"},
      {"NODELIST", "NODEDIFF", "", "hub", 304, 'E', "hub/NODEDIFF.E04"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    ConfigInfo settings{};
    copy_text(settings.NodeListName, sizeof settings.NodeListName, c.list_name);
    copy_text(settings.NewNodeListName, sizeof settings.NewNodeListName, c.list_name);
    copy_text(settings.NodeDiffName, sizeof settings.NodeDiffName, c.diff_name);
    copy_text(settings.MakeNodeDiffName, sizeof settings.MakeNodeDiffName, c.made_name);
    copy_text(settings.MakeNodeDiffTo, sizeof settings.MakeNodeDiffTo, c.to);
    char path[kTextSize];
    ASSERT_TRUE(hub_diff_name(settings, c.day, kDayThreeDigits, c.letter, path));
    EXPECT_STREQ(c.path, path);
  }
  // All settings are empty here, so hub_diff_dir fails and no name is built.
  ConfigInfo off{};
  char path[kTextSize];
  EXPECT_FALSE(hub_diff_name(off, 11, kDayPlain, '\0', path)) << "MakeNodeDiffTo not set";
}

// A day's first re-issue gets D; each later one the letter after that of
// the re-issue's nodediff before it, up to I. What the weekly nodediff,
// another day's re-issue or no nodediff at all made counts as none.
TEST(ReissueLetter, FollowsTheNodediffThatMadeTheIssueReplaced) {
  struct Case {
    const char *previous;
    int day;
    char letter;
  };
  const Case cases[] = {
      {"", 304, 'D'},
      {"out/NODEDIFF.304", 304, 'D'},
      {"out/NODEDIFF.D04", 304, 'E'},
      {"out/nodediff.e04", 304, 'F'},
      {"out/NODEDIFF.H04", 304, 'I'},
      {"out/NODEDIFF.I04", 304, 'I'},
      {"out/NODEDIFF.D48", 304, 'D'},
      {"out/NODEDIFF.Z04", 304, 'D'},
      {"out/NODEDIFF.D02", 2, 'E'},
      {"out/NODEDIFF.D2", 2, 'D'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.previous);
    EXPECT_EQ(c.letter, reissue_letter(c.previous, c.day));
  }
}

// The network is the words between ";A " and " Nodelist for", in small
// letters with single blanks, so that letter case and spacing do not
// count; a line that names none gives none.
TEST(NetworkOf, IsTheHeadersWordsWithoutLetterCaseOrSpacing) {
  struct Case {
    const char *line;
    bool named;
    const char *network;
  };
  // Headers that differ in case from ";A " or " Nodelist for" are matched through the lower-case
  // copy. In ";A Nodelist for" the marker's blank is the one that ends ";A ", so no characters lie
  // between them and the name is empty, which counts as none. "Region 65" has two blanks before
  // the marker, and the one left at the end of the name is dropped.
  const Case cases[] = {
      {";A FidoNet Nodelist for Friday, December 27, 1996 -- Day number 362 : 21696", true,
       "fidonet"},
      {";A  FIDONET   nodelist for Friday, January 3, 1997 -- Day number 003 : 1", true,
       "fidonet"},
      {";A Zone Nodelist for Friday, January 2, 1998 -- Day number 002 : 20497", true, "zone"},
      {";A fsxNet Nodelist for Friday, October 9, 2020 -- Day number 283 : 20113", true,
       "fsxnet"},
      {";a Region 65  Nodelist for Friday -- Day number 16 : 1", true, "region 65"},
      {";A Nodelist for Friday -- Day number 16 : 1", false, ""},
      {";A  Nodelist for Friday -- Day number 16 : 1", false, ""},
      {";S FidoNet Nodelist for Friday -- Day number 16 : 1", false, ""},
      {";A FidoNet list for Friday -- Day number 16 : 1", false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    std::string name = "unchanged";
    EXPECT_EQ(c.named, network_of(c.line, &name));
    // The name is compared for successful rows alone: on failure it may be cleared or still hold
    // its old text, depending on whether the marker was found.
    if (c.named) {
      EXPECT_EQ(c.network, name);
    }
  }
}

}  // namespace
