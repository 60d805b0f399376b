// The plan of a run as a table of weeks: a survey in, the plan out. The
// plan reads no file, so each week is a survey built in memory.
#include "plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "text.h"

namespace {

// The first line of the list of day and year, in one of its issues.
std::string header(int day, int year, int issue = 0) {
  return ";A Testnet Nodelist for Someday, Month 1, " + std::to_string(year) +
         " -- Day number " + std::to_string(day) + " : " + std::to_string(1000 + issue) + "\n";
}

// A surveyed list of day and year, arrived at mtime.
SurveyFile list(const char *path, int day, int year, long long mtime = 100, int issue = 0,
                CrcVerdict crc = kCrcGood) {
  SurveyFile f{};
  copy_text(f.file.path, sizeof f.file.path, path);
  f.file.kind = kWeekList;
  f.file.readable = true;
  f.file.date = ListDate{true, static_cast<int16_t>(year), static_cast<int16_t>(day), 0};
  f.first_line = header(day, year, issue);
  f.mtime = mtime;
  f.arrived = ArrivalOrder{1, mtime};
  f.size = 1000 + issue;
  f.crc = crc;
  return f;
}

// The file as arriving in run at time, whatever its own file time.
SurveyFile arriving(SurveyFile f, long long run, long long time) {
  f.arrived = ArrivalOrder{run, time};
  return f;
}

// A surveyed nodediff made for the list of (day, year, issue) that makes
// the list of (to_day, to_year).
SurveyFile diff(const char *path, int day, int year, int to_day, int to_year, int issue = 0) {
  SurveyFile f = list(path, day, year, 100, issue, kCrcUnchecked);
  f.file.kind = kWeekDiff;
  f.makes_known = true;
  f.makes_line = header(to_day, to_year);
  f.makes = ListDate{true, static_cast<int16_t>(to_year), static_cast<int16_t>(to_day), 0};
  return f;
}

struct Week {
  const char *name;
  bool have_installed;
  SurveyFile installed;
  std::vector<SurveyFile> lists;
  std::vector<SurveyFile> diffs;
  bool unpack_failed;
  int start;                   // the index in lists, or a PlanStart
  std::vector<int> steps;
  PlanInstall install;
  std::vector<int> aside;      // indexes in lists
  std::vector<int> missing;    // indexes in diffs
  int exit_code;
};

void PrintTo(const Week &w, std::ostream *os) { *os << w.name; }

// The installed list of day 119 of 2024 at the destination.
SurveyFile installed119() { return list("dest/NODELIST.119", 119, 2024, 100); }

class PlanWeeks : public testing::TestWithParam<Week> {};

TEST_P(PlanWeeks, DecidesTheWeek) {
  const Week &w = GetParam();
  Survey s{};
  s.have_installed = w.have_installed;
  s.installed = w.installed;
  s.installed_in_temp = -1;
  s.lists = w.lists;
  s.diffs = w.diffs;
  s.today = ListDate{true, 2024, 130, 0};
  if (w.unpack_failed) s.failures = {{"in/NODELIST.Z26", ArrivalOrder{1, 100}, false, {}}};
  ConfigInfo settings{};
  copy_text(settings.NodeDiffName, sizeof settings.NodeDiffName, "NODEDIFF");
  Plan plan = make_plan(s, settings);
  EXPECT_EQ(w.start, plan.start);
  EXPECT_EQ(w.steps, plan.steps);
  EXPECT_EQ(w.install, plan.install);
  std::vector<int> aside;
  for (const AsideList &a : plan.aside) aside.push_back(a.list);
  EXPECT_EQ(w.aside, aside);
  std::vector<int> missing;
  for (const MissingDiff &m : plan.missing) missing.push_back(m.diff);
  EXPECT_EQ(w.missing, missing);
  EXPECT_EQ(w.exit_code, plan.exit_code);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlanWeeks,
    testing::Values(
        Week{"normal_week", true, installed119(), {},
             {diff("temp/NODEDIFF.126", 119, 2024, 126, 2024)}, false,
             kStartInstalled, {0}, kInstallMade, {}, {}, 0},
        Week{"two_weeks_in_order", true, installed119(), {},
             {diff("temp/NODEDIFF.133", 126, 2024, 133, 2024),
              diff("temp/NODEDIFF.126", 119, 2024, 126, 2024)},
             false, kStartInstalled, {1, 0}, kInstallMade, {}, {}, 0},
        Week{"quiet_week", true, installed119(), {}, {}, false, kStartInstalled, {},
             kInstallNothing, {}, {}, 8},
        // A stale diff made for an older list is nothing to do.
        Week{"stale_diff", true, installed119(), {},
             {diff("temp/NODEDIFF.119", 112, 2024, 119, 2024)}, false, kStartInstalled, {},
             kInstallNothing, {}, {}, 8},
        // Only next week's diff arrived: it needs the list of day 126.
        Week{"missed_nodediff", true, installed119(), {},
             {diff("temp/NODEDIFF.133", 126, 2024, 133, 2024)}, false, kStartInstalled, {},
             kInstallNothing, {}, {0}, 3},
        // The week's diff made for another issue of the installed day.
        Week{"wrong_diff", true, installed119(), {},
             {diff("temp/NODEDIFF.126", 119, 2024, 126, 2024, 7)}, false, kStartInstalled, {},
             kInstallNothing, {}, {0}, 3},
        // A diff across a skipped week is found by its first line.
        Week{"skipped_week", true, installed119(), {},
             {diff("temp/NODEDIFF.133", 119, 2024, 133, 2024)}, false, kStartInstalled, {0},
             kInstallMade, {}, {}, 0},
        Week{"full_list", true, installed119(), {list("temp/NODELIST.126", 126, 2024)}, {},
             false, 0, {}, kInstallFull, {}, {}, 0},
        Week{"first_week", false, SurveyFile{}, {list("temp/NODELIST.119", 119, 2024)}, {},
             false, 0, {}, kInstallFull, {}, {}, 0},
        Week{"nothing_at_all", false, SurveyFile{}, {}, {}, false, kStartNone, {},
             kInstallNothing, {}, {}, 1},
        // The day's list issued again, later, is the network's current one.
        Week{"reissue", true, installed119(), {list("temp/NODELIST.119", 119, 2024, 200, 1)},
             {}, false, 0, {}, kInstallReissue, {}, {}, 0},
        // A re-issue that arrived in a later run is installed, though the
        // network stamped it before the installed list was made here.
        Week{"reissue_of_a_later_run_stamped_earlier", true,
             arriving(installed119(), 1, 500),
             {arriving(list("temp/NODELIST.119", 119, 2024, 10, 1), 2, 10)}, {}, false, 0, {},
             kInstallReissue, {}, {}, 0},
        // A copy of the earlier issue, stamped later than everything, came
        // in a run before the installed issue: nothing to do.
        Week{"stale_copy_stamped_later_than_everything", true,
             arriving(list("dest/NODELIST.119", 119, 2024, 10, 1), 2, 10),
             {arriving(list("temp/NODELIST.119", 119, 2024, 99999, 0), 1, 100)}, {}, false,
             kStartInstalled, {}, kInstallNothing, {}, {}, 8},
        // A copy of the installed issue arriving later is no re-issue.
        Week{"copy_of_the_installed_issue_arriving_later", true, installed119(),
             {arriving(list("temp/NODELIST.A19", 119, 2024, 900), 2, 900)}, {}, false, 0, {},
             kInstallNothing, {}, {}, 8},
        // A nodediff made for the earlier issue of the installed day, which
        // lies at hand, is not missing: the network's next one is for the
        // re-issue.
        Week{"diff_for_an_earlier_issue_at_hand", true,
             arriving(list("dest/NODELIST.119", 119, 2024, 10, 1), 2, 10),
             {arriving(list("temp/NODELIST.A19", 119, 2024, 100, 0), 1, 100)},
             {diff("temp/NODEDIFF.126", 119, 2024, 126, 2024, 0)}, false, kStartInstalled, {},
             kInstallNothing, {}, {}, 8},
        // A copy of an earlier issue, older than the installed one, is nothing.
        Week{"stale_older_issue", true, installed119(),
             {list("temp/NODELIST.119", 119, 2024, 50, 1)}, {}, false, kStartInstalled, {},
             kInstallNothing, {}, {}, 8},
        // The re-issue and the diff made for it arrive together.
        Week{"reissue_with_its_diff", true, installed119(),
             {list("temp/NODELIST.119", 119, 2024, 200, 1)},
             {diff("temp/NODEDIFF.126", 119, 2024, 126, 2024, 1)}, false, 0, {0},
             kInstallMade, {}, {}, 0},
        // A damaged later list is set aside; the good diff is applied.
        Week{"damaged_later_list", true, installed119(),
             {list("temp/NODELIST.140", 140, 2024, 100, 0, kCrcBad)},
             {diff("temp/NODEDIFF.126", 119, 2024, 126, 2024)}, false, kStartInstalled, {0},
             kInstallMade, {0}, {}, 0},
        Week{"damaged_full_list_alone", true, installed119(),
             {list("temp/NODELIST.126", 126, 2024, 100, 0, kCrcBad)}, {}, false,
             kStartInstalled, {}, kInstallNothing, {0}, {}, 6},
        // A list dated far past the clock is not believed.
        Week{"far_future_list", true, installed119(), {list("temp/NODELIST.300", 300, 2099)},
             {}, false, kStartInstalled, {}, kInstallNothing, {0}, {}, 5},
        Week{"broken_archive", true, installed119(), {}, {}, true, kStartInstalled, {},
             kInstallNothing, {}, {}, 10},
        // A broken archive beside a good week still installs it, with 0.
        Week{"broken_archive_and_a_good_week", true, installed119(), {},
             {diff("temp/NODEDIFF.126", 119, 2024, 126, 2024)}, true, kStartInstalled, {0},
             kInstallMade, {}, {}, 0},
        // A full list and the diff made for it: the chain goes on from it.
        Week{"full_list_and_its_diff", true, installed119(),
             {list("temp/NODELIST.126", 126, 2024)},
             {diff("temp/NODEDIFF.133", 126, 2024, 133, 2024)}, false, 0, {0}, kInstallMade, {},
             {}, 0},
        // The chain that reaches furthest wins over the newest full list.
        Week{"chain_reaches_further_than_a_full_list", true, installed119(),
             {list("temp/NODELIST.126", 126, 2024, 100, 3)},
             {diff("temp/NODEDIFF.126", 119, 2024, 126, 2024),
              diff("temp/NODEDIFF.133", 126, 2024, 133, 2024)},
             false, kStartInstalled, {0, 1}, kInstallMade, {}, {}, 0}),
    PrintedCaseName());

// A diff whose result shows only once it is applied leaves the chain open,
// and the rest is planned from the list it made.
TEST(PlanWeeks, AnOpenChainGoesOnFromTheListMade) {
  Survey s{};
  s.have_installed = true;
  s.installed = installed119();
  s.installed_in_temp = -1;
  SurveyFile first = diff("temp/NODEDIFF.126", 119, 2024, 126, 2024);
  first.makes_known = false;
  s.diffs = {first, diff("temp/NODEDIFF.133", 126, 2024, 133, 2024)};
  ConfigInfo settings{};
  copy_text(settings.NodeDiffName, sizeof settings.NodeDiffName, "NODEDIFF");
  Plan plan = make_plan(s, settings);
  EXPECT_EQ(std::vector<int>{0}, plan.steps);
  EXPECT_TRUE(plan.chain_open);
  Plan rest = continue_plan(s, settings, plan, list("temp/NODELIST.126", 126, 2024));
  EXPECT_EQ((std::vector<int>{0, 1}), rest.steps);
  EXPECT_FALSE(rest.chain_open);
  EXPECT_EQ(0, rest.exit_code);
}

// A list that shows only once made, and is another network's, stops the
// chain before the nodediff that made it: what the steps before made is
// installed, and with none before nothing is, and the week ends 5.
TEST(PlanWeeks, AnOpenChainStopsBeforeAListOfAnotherNetwork) {
  struct Case {
    const char *what;
    bool step_before;  // a nodediff for the installed list comes first
    std::vector<int> steps;
    PlanInstall install;
    int exit_code;
  } cases[] = {
      {"first_step", false, {}, kInstallNothing, 5},
      {"after_a_step", true, {0}, kInstallMade, 0},
  };
  ConfigInfo settings{};
  copy_text(settings.NodeDiffName, sizeof settings.NodeDiffName, "NODEDIFF");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Survey s{};
    s.have_installed = true;
    s.installed = installed119();
    s.installed_in_temp = -1;
    int from = c.step_before ? 126 : 119;
    if (c.step_before) s.diffs.push_back(diff("temp/NODEDIFF.126", 119, 2024, 126, 2024));
    SurveyFile open = diff("temp/NODEDIFF.133", from, 2024, 133, 2024);
    open.makes_known = false;
    s.diffs.push_back(open);
    Plan plan = make_plan(s, settings);
    ASSERT_TRUE(plan.chain_open);
    SurveyFile made = list("temp/NODELIST.133", 133, 2024);
    made.first_line = ";A Othernet  NODELIST for Someday, Month 1, 2024 -- Day number 133 : 5\n";
    Plan rest = continue_plan(s, settings, plan, made);
    EXPECT_EQ(c.steps, rest.steps);
    EXPECT_EQ(static_cast<int>(s.diffs.size()) - 1, rest.other_network_diff);
    EXPECT_EQ(c.install, rest.install);
    EXPECT_EQ(c.exit_code, rest.exit_code);
  }
}

// A list 60 days ahead of the clock is believed and installed; one 61
// days ahead is set aside, also across a year end. No list is installed,
// so the clock alone is the base.
TEST(PlanAhead, SixtyDaysAheadIsInstalledAndSixtyOneSetAside) {
  struct Case {
    ListDate today;
    int day, year;
    bool believed;
  } cases[] = {
      {{true, 2024, 100, 0}, 160, 2024, true},
      {{true, 2024, 100, 0}, 161, 2024, false},
      // 2024 has 366 days.
      {{true, 2024, 330, 0}, 24, 2025, true},
      {{true, 2024, 330, 0}, 25, 2025, false},
  };
  ConfigInfo settings{};
  copy_text(settings.NodeDiffName, sizeof settings.NodeDiffName, "NODEDIFF");
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.day) + "/" + std::to_string(c.year));
    Survey s{};
    s.have_installed = false;
    s.installed_in_temp = -1;
    s.today = c.today;
    s.lists = {list("temp/NODELIST.X", c.day, c.year)};
    Plan plan = make_plan(s, settings);
    EXPECT_EQ(c.believed ? 0 : kStartNone, plan.start);
    EXPECT_EQ(c.believed ? kInstallFull : kInstallNothing, plan.install);
    EXPECT_EQ(c.believed ? 0u : 1u, plan.aside.size());
    EXPECT_EQ(c.believed ? 0 : 5, plan.exit_code);
  }
}

// Of two issues of the installed day, the one that arrived later is kept
// and the earlier cleared, whatever their file times.
TEST(PlanClearing, TheEarlierIssueOfTheInstalledDayIsCleared) {
  SurveyFile early = arriving(list("temp/NODELIST.A26", 126, 2024, 900, 0), 1, 900);
  SurveyFile late = arriving(list("temp/NODELIST.126", 126, 2024, 5, 1), 2, 5);
  ConfigInfo settings{};
  copy_text(settings.TempDirectory, sizeof settings.TempDirectory, "temp/");
  settings.DeleteOldNodeList = 1;
  Survey s{};
  s.have_installed = true;
  s.lists = {late, early};
  s.installed = late;
  std::vector<Clearing> cleared = plan_clearing(s, settings, Plan{}, {}, late, "");
  ASSERT_EQ(1u, cleared.size());
  EXPECT_EQ("temp/NODELIST.A26", cleared[0].path);
  s.installed = early;
  EXPECT_TRUE(plan_clearing(s, settings, Plan{}, {}, early, "").empty());
}

// A file that could not be unpacked counts while it could bring something
// newer than the list in place: until a list that arrived after it is
// installed.
TEST(PlanWeeks, ABrokenArchiveCountsUntilALaterListIsInPlace) {
  struct Case {
    const char *what;
    ArrivalOrder installed, failed;
    bool diff;  // the week's nodediff arrives in run 3
    int exit_code;
    std::vector<int> stale;
  } cases[] = {
      {"broken after the installed list", {1, 100}, {2, 50}, false, 10, {}},
      {"broken before the installed list", {3, 10}, {2, 50}, false, 8, {0}},
      {"a nodediff that arrived after it installs", {1, 100}, {2, 50}, true, 0, {0}},
  };
  for (const Case &c : cases) {
    Survey s{};
    s.have_installed = true;
    s.installed = arriving(installed119(), c.installed.run, c.installed.time);
    s.installed_in_temp = -1;
    if (c.diff) s.diffs = {arriving(diff("temp/NODEDIFF.126", 119, 2024, 126, 2024), 3, 1)};
    s.failures = {{"in/NODELIST.Z26", c.failed, false, {}}};
    ConfigInfo settings{};
    copy_text(settings.NodeDiffName, sizeof settings.NodeDiffName, "NODEDIFF");
    Plan plan = make_plan(s, settings);
    EXPECT_EQ(c.exit_code, plan.exit_code) << c.what;
    EXPECT_EQ(c.stale, plan.stale_failures) << c.what;
  }
}

// What the end of a run clears, by the delete flags alone.
TEST(PlanClearing, EachFlagRemovesOnlyItsOwnKind) {
  Survey s{};
  s.have_installed = true;
  s.installed = list("dest/NODELIST.126", 126, 2024);
  s.lists = {list("temp/NODELIST.119", 119, 2024), list("temp/NODELIST.126", 126, 2024),
             list("temp/NODELIST.133", 133, 2024)};
  s.diffs = {diff("temp/NODEDIFF.126", 119, 2024, 126, 2024),
             diff("temp/NODEDIFF.133", 126, 2024, 133, 2024)};
  s.destination = {list("dest/NODELIST.112", 112, 2024), s.installed};
  struct Case {
    int delete_diffs, delete_lists;
    std::vector<std::string> cleared;
  } cases[] = {
      // The copy of the installed list in the temp directory always goes.
      {0, 0, {"temp/NODELIST.126"}},
      {1, 0, {"temp/NODEDIFF.126", "temp/NODELIST.126"}},
      {0, 1, {"temp/NODELIST.119", "temp/NODELIST.126", "dest/NODELIST.112"}},
  };
  for (const Case &c : cases) {
    ConfigInfo settings{};
    settings.MoveNNL = 1;
    copy_text(settings.MoveTo, sizeof settings.MoveTo, "dest/");
    copy_text(settings.TempDirectory, sizeof settings.TempDirectory, "temp/");
    settings.DeleteNodeDiffs = static_cast<uint8_t>(c.delete_diffs);
    settings.DeleteOldNodeList = static_cast<uint8_t>(c.delete_lists);
    std::vector<std::string> cleared;
    for (const Clearing &clearing : plan_clearing(s, settings, Plan{}, {}, s.installed, ""))
      cleared.push_back(clearing.path);
    EXPECT_EQ(c.cleared, cleared) << c.delete_diffs << c.delete_lists;
  }
}

// A week under a clock that may be wrong: the 60-day rule measures from
// the later of the clock and the installed list's date.
struct ClockWeek {
  const char *name;
  ListDate today;
  SurveyFile arrived;  // a full list, or the nodediff after the installed list
  bool set_aside;
  int clock_skew;      // the days named, 0 for none
};

void PrintTo(const ClockWeek &w, std::ostream *os) { *os << w.name; }

class PlanClock : public testing::TestWithParam<ClockWeek> {};

TEST_P(PlanClock, MeasuresFromTheLaterOfTheClockAndTheInstalledList) {
  const ClockWeek &w = GetParam();
  Survey s{};
  s.have_installed = true;
  s.installed = installed119();
  s.installed_in_temp = -1;
  if (w.arrived.file.kind == kWeekDiff)
    s.diffs = {w.arrived};
  else
    s.lists = {w.arrived};
  s.today = w.today;
  ConfigInfo settings{};
  copy_text(settings.NodeDiffName, sizeof settings.NodeDiffName, "NODEDIFF");
  Plan plan = make_plan(s, settings);
  EXPECT_EQ(w.set_aside ? 1u : 0u, plan.aside.size());
  EXPECT_EQ(w.set_aside ? kInstallNothing
                        : (w.arrived.file.kind == kWeekDiff ? kInstallMade : kInstallFull),
            plan.install);
  EXPECT_EQ(w.clock_skew, plan.clock_skew);
  char line[512];
  EXPECT_EQ(w.clock_skew != 0, clock_skew_line(s, plan, line, sizeof line));
}

const ListDate kBoot1970{true, 1970, 1, 0};
const ListDate kDay130{true, 2024, 130, 0};

INSTANTIATE_TEST_SUITE_P(
    Table, PlanClock,
    testing::Values(
        // The installed list is of 2024, day 119: 19841 days after 1 Jan 1970.
        ClockWeek{"clock_in_1970_next_nodediff", kBoot1970,
                  diff("temp/NODEDIFF.126", 119, 2024, 126, 2024), false, -19841},
        ClockWeek{"clock_in_1970_next_full_list", kBoot1970,
                  list("temp/NODELIST.126", 126, 2024), false, -19841},
        ClockWeek{"clock_in_1970_list_60_days_past_the_installed", kBoot1970,
                  list("temp/NODELIST.179", 179, 2024), false, -19841},
        ClockWeek{"clock_in_1970_list_61_days_past_the_installed", kBoot1970,
                  list("temp/NODELIST.180", 180, 2024), true, -19841},
        ClockWeek{"clock_in_1970_list_of_2099", kBoot1970, list("temp/NODELIST.300", 300, 2099),
                  true, -19841},
        ClockWeek{"right_clock_list_60_days_ahead", kDay130,
                  list("temp/NODELIST.190", 190, 2024), false, 0},
        ClockWeek{"right_clock_list_61_days_ahead", kDay130,
                  list("temp/NODELIST.191", 191, 2024), true, 0},
        ClockWeek{"clock_60_days_behind_is_not_named", ListDate{true, 2024, 59, 0},
                  list("temp/NODELIST.126", 126, 2024), false, 0},
        ClockWeek{"clock_61_days_behind_is_named", ListDate{true, 2024, 58, 0},
                  list("temp/NODELIST.126", 126, 2024), false, -61},
        // A clock far ahead is named when it lets in a list that is far
        // past the installed one.
        ClockWeek{"clock_a_year_ahead_is_not_named", ListDate{true, 2025, 119, 0},
                  list("temp/NODELIST.300", 300, 2024), false, 0},
        ClockWeek{"clock_past_a_year_ahead_is_named", ListDate{true, 2025, 120, 0},
                  list("temp/NODELIST.300", 300, 2024), false, 367},
        ClockWeek{"clock_past_a_year_ahead_with_next_weeks_list", ListDate{true, 2025, 120, 0},
                  list("temp/NODELIST.126", 126, 2024), false, 0},
        ClockWeek{"clock_past_a_year_ahead_with_a_nodediff_far_past", ListDate{true, 2025, 120, 0},
                  diff("temp/NODEDIFF.300", 119, 2024, 300, 2024), false, 367},
        ClockWeek{"clock_unknown", ListDate{}, list("temp/NODELIST.300", 300, 2099), true, 0}),
    PrintedCaseName());

}  // namespace
