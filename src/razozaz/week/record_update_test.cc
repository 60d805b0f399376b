// The record as a run leaves it: the issues it saw with the clock of the
// run that first saw them, and the installs, one for each issue put in
// place.
#include "record_update.h"

#include <gtest/gtest.h>

#include <string>

#include "text.h"

namespace {

// The first line of the list of day of 2027.
std::string header(int day) {
  return ";A Testnet Nodelist for Someday -- Day number " + std::to_string(day) + " : 12345\n";
}

// A surveyed list of day of 2027 at path, arrived in run.
SurveyFile list(const char *path, int day, long long run) {
  SurveyFile f{};
  copy_text(f.file.path, sizeof f.file.path, path);
  f.file.kind = kWeekList;
  f.file.readable = true;
  f.file.date = ListDate{true, 2027, static_cast<int16_t>(day), 0};
  f.first_line = header(day);
  f.arrived = ArrivalOrder{run, 100};
  return f;
}

// The week of a run that leaves the list now in place; came_as as given.
WeekDone week_leaving(const SurveyFile &now, const std::string &came_as, long long time) {
  WeekDone done{};
  done.have_now = true;
  done.now = now;
  done.came_as = came_as;
  done.time = time;
  return done;
}

TEST(RecordUpdate, EachIssueInstalledIsNotedOnceWithWhenItArrivedAndWasInstalled) {
  SetupRecord record{};
  Survey first{};
  first.lists.push_back(list("temp/NODELIST.004", 4, 1));
  record = updated_record(record, first, week_leaving(first.lists[0], "", 1000));
  ASSERT_EQ(1u, record.installs.size());
  EXPECT_EQ("NODELIST.004", record.installs[0].came_as) << "a list came as itself";
  EXPECT_EQ(1, record.installs[0].arrived_run);
  EXPECT_EQ(1000, record.installs[0].arrived_time);
  EXPECT_EQ(1, record.installs[0].installed_run);
  EXPECT_EQ(1000, record.installs[0].installed_time);

  // A week whose new list stayed in the temp directory (9): it arrived
  // then, and is installed by the next run.
  Survey unmoved{};
  unmoved.have_installed = true;
  unmoved.installed = first.lists[0];
  WeekDone kept = week_leaving(first.lists[0], "", 2000);
  kept.made.push_back(list("temp/NODELIST.11", 11, 2));
  record = updated_record(record, unmoved, kept);
  EXPECT_EQ(1u, record.installs.size()) << "a week that installs nothing adds no install";
  Survey next{};
  next.have_installed = true;
  next.installed = first.lists[0];
  record = updated_record(record, next, week_leaving(list("dest/NODELIST.11", 11, 2),
                                                     "NODEDIFF.011", 3000));
  ASSERT_EQ(2u, record.installs.size());
  const RecordInstall &second = record.installs[1];
  EXPECT_EQ(header(11), second.first_line);
  EXPECT_EQ("NODEDIFF.011", second.came_as);
  EXPECT_EQ(2, second.arrived_run);
  EXPECT_EQ(2000, second.arrived_time) << "the clock of the run that first saw it";
  EXPECT_EQ(3, second.installed_run);
  EXPECT_EQ(3000, second.installed_time);
}

// A record of the version before holds an installed issue but no
// installs: that issue was installed by an earlier run, whose clock it
// never kept.
TEST(RecordUpdate, AnIssueInstalledBeforeTheRecordKeptInstallsHasNoInstallTime) {
  SetupRecord record{};
  record.run = 6;
  record.issues.push_back({header(4), ListDate{true, 2027, 4, 0}, {2, 100}, true, 0});
  Survey week{};
  week.have_installed = true;
  week.installed = list("dest/NODELIST.004", 4, 2);
  SetupRecord next = updated_record(record, week, week_leaving(week.installed, "", 5000));
  ASSERT_EQ(1u, next.installs.size());
  EXPECT_EQ(2, next.installs[0].arrived_run);
  EXPECT_EQ(0, next.installs[0].arrived_time);
  EXPECT_EQ(0, next.installs[0].installed_run);
  EXPECT_EQ(0, next.installs[0].installed_time);
}

}  // namespace
