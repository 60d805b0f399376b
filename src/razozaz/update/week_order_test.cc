// The order of lists by their header date, and the choice of the diff
// that comes next for a list.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "config_info.h"
#include "diff_choice.h"
#include "line_read.h"
#include "newest_list.h"
#include "nodelist_fixture.h"
#include "path.h"
#include "scratch.h"
#include "text.h"

namespace {

// A list of day and year with a little content of its own.
std::string week_list(int day, int year, const std::string &node = ",1,Lamplighter,X,Y,-,300") {
  return make_nodelist(day, year, {node, ",2,Gull_Point,X,Z,-,300"});
}

// The same day's list issued again, with other content and CRC.
std::string reissued(int day, int year) { return week_list(day, year, ",1,Reissued,X,Y,-,9600"); }

// A file of a scenario: its name in the temp directory and its bytes.
struct Placed {
  const char *name;
  std::string bytes;
};

// Sets up the temp directory with the files and the base names.
void place(const ScratchDir &dir, const std::vector<Placed> &files, const char *nl_name,
           const char *nd_name) {
  // CI is shared by all cases, so it is reset first; otherwise settings of an earlier case would
  // carry over into this one.
  CI = ConfigInfo{};
  ASSERT_TRUE(copy_text(CI.TempDirectory, sizeof CI.TempDirectory, (dir.path() + "/").c_str()));
  ASSERT_TRUE(copy_text(CI.NodeListName, sizeof CI.NodeListName, nl_name));
  ASSERT_TRUE(copy_text(CI.NodeDiffName, sizeof CI.NodeDiffName, nd_name));
  for (const Placed &f : files) write_file(dir.at(f.name), f.bytes);
}

// The name part of a path.
std::string name_of(const char *path) {
  char name[kTextSize];
  // "?" is the name of no file in the tables, so a path that cannot be split fails the comparison.
  return plat_file_part(path, name, sizeof name) ? name : "?";
}

struct NewestCase {
  const char *what;
  std::vector<Placed> files;
  const char *installed;  // a name in the temp directory, or ""
  const char *newest;
};

// googletest finds this by the type of its argument and prints the case by name instead of dumping
// its bytes.
void PrintTo(const NewestCase &c, std::ostream *os) { *os << c.what; }

class NewestOrder : public testing::TestWithParam<NewestCase> {};

TEST_P(NewestOrder, GoesByHeaderDateThenBreaksTies) {
  const NewestCase &c = GetParam();
  ScratchDir dir;
  place(dir, c.files, "NODELIST", "NODEDIFF");
  // The table holds bare names because the scratch directory is known only here; an empty one
  // stays empty and stands for no installed list.
  std::string installed = c.installed[0] ? dir.at(c.installed) : "";
  WeekFile newest;
  ASSERT_EQ(kNewestFound, FindNewestNL(CI.TempDirectory, installed.c_str(), &newest));
  EXPECT_EQ(c.newest, name_of(newest.path));
}

// Across the year end 2 beats 353, because 2027 is compared before the day. NODELIST.900 has the
// highest number but no header date, so it loses to the dated NODELIST.100; among undated files
// ZIP counts as 0 and 9 wins. The kept output is dated day 9 and would win if it were not passed
// over. NODELIST.2 and NODELIST.002 tie on date and on number, both 2, so the reissue is expected
// only when a diff made from its very bytes is there; otherwise the installed list stays.
INSTANTIATE_TEST_SUITE_P(
    Table, NewestOrder,
    testing::Values(
        NewestCase{"year_end",
                   {{"NODELIST.353", week_list(353, 2026)}, {"NODELIST.2", week_list(2, 2027)}},
                   "", "NODELIST.2"},
        NewestCase{"leap_day",
                   {{"NODELIST.366", week_list(366, 2028)}, {"NODELIST.360", week_list(360, 2028)}},
                   "", "NODELIST.366"},
        NewestCase{"dated_above_undated",
                   {{"NODELIST.ZIP", "PK\x03\x04 packed"}, {"NODELIST.900", "no header\r\n"},
                    {"NODELIST.100", week_list(100, 2026)}},
                   "", "NODELIST.100"},
        NewestCase{"undated_by_number",
                   {{"NODELIST.5", "x\r\n"}, {"NODELIST.9", "x\r\n"}, {"NODELIST.ZIP", "x"}},
                   "", "NODELIST.9"},
        NewestCase{"kept_output_is_no_list",
                   {{"NODELIST.2", week_list(2, 2027)}, {"nodelist.tmp", week_list(9, 2027)}},
                   "", "NODELIST.2"},
        NewestCase{"reissue_with_a_diff_for_it",
                   {{"NODELIST.2", week_list(2, 2027)}, {"NODELIST.002", reissued(2, 2027)},
                    {"NODEDIFF.9", make_nodediff(reissued(2, 2027), week_list(9, 2027))}},
                   "NODELIST.2", "NODELIST.002"},
        NewestCase{"reissue_without_a_diff_leaves_the_installed",
                   {{"NODELIST.002", reissued(2, 2027)}, {"NODELIST.2", week_list(2, 2027)},
                    {"NODEDIFF.9", make_nodediff(week_list(353, 2026), week_list(9, 2027))}},
                   "NODELIST.2", "NODELIST.2"},
        NewestCase{"same_date_highest_number",
                   {{"NODELIST.TXT", reissued(2, 2027)}, {"NODELIST.2", week_list(2, 2027)}},
                   "", "NODELIST.2"}),
    [](const testing::TestParamInfo<NewestCase> &info) { return info.param.what; });

struct DiffCase {
  const char *what;
  std::vector<Placed> files;  // the current list is NET.2, day 2 of 2027
  const char *nd_name;
  std::vector<const char *> applied;
  const char *chosen;  // "" for none
};

void PrintTo(const DiffCase &c, std::ostream *os) { *os << c.what; }

class DiffChoice : public testing::TestWithParam<DiffCase> {};

TEST_P(DiffChoice, TakesTheDiffMadeForTheList) {
  const DiffCase &c = GetParam();
  ScratchDir dir;
  std::vector<Placed> files = c.files;
  // The current list lies beside the diffs, so where both base names are NET the search for diffs
  // meets it too.
  files.push_back({"NET.2", week_list(2, 2027)});
  place(dir, files, "NET", c.nd_name);
  WeekFile current;
  ASSERT_TRUE(read_week_file(dir.at("NET.2").c_str(), &current));
  std::vector<WeekFile> diffs;
  ASSERT_TRUE(find_week_files(CI.TempDirectory, CI.NodeDiffName, kWeekDiff, &diffs));
  std::vector<bool> applied(diffs.size(), false);
  // The flags run parallel to diffs by index; they are set by name, so the test does not depend on
  // the order in which the files were found.
  for (size_t i = 0; i < diffs.size(); ++i)
    for (const char *name : c.applied) applied[i] = applied[i] || name_of(diffs[i].path) == name;
  char line[kFirstLineBuffer];
  size_t length = 0;
  ASSERT_TRUE(read_first_line_of(current.path, line, &length));
  int chosen = choose_next_diff(current, line, length, diffs, applied);
  // A negative index means that no diff was chosen and is turned into the empty name that the
  // table uses for it.
  EXPECT_EQ(c.chosen, chosen < 0 ? std::string() : name_of(diffs[chosen].path));
}

// Made from exactly the bytes that the test writes as NET.2, and leading one week on, from day 2
// to day 9.
const std::string kForCurrent = make_nodediff(week_list(2, 2027), week_list(9, 2027));

// A diff made from the current list is expected whatever its name says: 009, 23, 3 or d09, which
// reads as 0. In the skipped week DIFF.9 leads to day 2 rather than on from it, so DIFF.23 is
// taken. The last cases but one have no diff made from the list's bytes. DIFF.9 made from the
// reissue is still chosen, as it starts from the same date and its number is 2 + 7; from a list of
// 2026 it is stale despite that number, and DIFF.16 starts from day 9, which is not there yet. A
// diff marked as applied is not taken again.
INSTANTIATE_TEST_SUITE_P(
    Table, DiffChoice,
    testing::Values(
        DiffCase{"the_weeks_diff", {{"DIFF.9", kForCurrent}}, "DIFF", {}, "DIFF.9"},
        DiffCase{"three_digit_weeks_diff", {{"DIFF.009", kForCurrent}}, "DIFF", {}, "DIFF.009"},
        DiffCase{"across_a_skipped_week",
                 {{"DIFF.9", make_nodediff(week_list(355, 2026), week_list(2, 2027))},
                  {"DIFF.23", make_nodediff(week_list(2, 2027), week_list(23, 2027))}},
                 "DIFF", {}, "DIFF.23"},
        DiffCase{"daily_diff",
                 {{"DIFF.3", make_nodediff(week_list(2, 2027), week_list(3, 2027))}}, "DIFF",
                 {}, "DIFF.3"},
        DiffCase{"name_without_a_day", {{"NET.d09", kForCurrent}}, "NET", {}, "NET.d09"},
        DiffCase{"a_list_is_never_a_diff", {{"NET.9", week_list(9, 2027)}}, "NET", {}, ""},
        DiffCase{"weeks_diff_for_a_list_this_run_lacks",
                 {{"DIFF.9", make_nodediff(reissued(2, 2027), week_list(9, 2027))}}, "DIFF",
                 {}, "DIFF.9"},
        DiffCase{"weeks_diff_for_an_older_list_is_stale",
                 {{"DIFF.9", make_nodediff(week_list(9, 2026), week_list(16, 2026))}}, "DIFF",
                 {}, ""},
        DiffCase{"other_diff_for_a_list_this_run_lacks",
                 {{"DIFF.16", make_nodediff(week_list(9, 2027), week_list(16, 2027))}}, "DIFF",
                 {}, ""},
        DiffCase{"applied_once_only", {{"DIFF.9", kForCurrent}}, "DIFF", {"DIFF.9"}, ""}),
    [](const testing::TestParamInfo<DiffCase> &info) { return info.param.what; });

}  // namespace
