// A feed that stopped: with StaleAfterDays set, a quiet week whose
// installed list is older than that many days ends with 12 and a line
// that says so, and --check and --status state it; the clock is set for
// each run, so that the list's age is exact.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <vector>

#include "issue_order.h"
#include "run_fixture.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// The clock's seconds at noon of the day age days after day of year.
long long clock_after(int year, int day, int age) {
  return (day_count(year, day) + age - day_count(1970, 1)) * 86400 + 43200;
}

// Runs the fault binary in the setup, its clock set to seconds, with args.
RunResult run_at(const RunSetup &s, long long seconds, const std::vector<std::string> &args = {}) {
  return run_razozaz_binary(RAZOZAZ_FAULTS_BINARY, s.dir.path(), args,
                            {"RAZOZAZ_FAULT=clock=" + std::to_string(seconds)});
}

const char kStaleLine[] =
    "■ The installed list, of day 100 of 2030 (2030-04-10), is 22 days old, more than "
    "StaleAfterDays=21, and nothing newer arrived: check the mailer's link to the network and "
    "the file area its lists come in!\n";

TEST(StaleList, AQuietWeekEndsWith12OnlyPastStaleAfterDays) {
  const struct {
    const char *what;
    const char *stale_after;  // nullptr: the key is not set
    long long clock;
    int exit_code;
  } weeks[] = {
      {"off by default", nullptr, clock_after(2030, 100, 400), 8},
      {"off when 0", "0", clock_after(2030, 100, 400), 8},
      {"one day past", "21", clock_after(2030, 100, 22), 12},
      {"on the day", "21", clock_after(2030, 100, 21), 8},
      {"a clock behind the list", "21", 3600, 8},
  };
  for (const auto &w : weeks) {
    SCOPED_TRACE(w.what);
    RunSetup s;
    if (w.stale_after != nullptr)
      s.write_ini({{"StaleAfterDays", w.stale_after}});
    else
      s.write_ini();
    write_file(s.temp("NODELIST.100"), list_of(100, 2030));
    RunResult run = run_at(s, w.clock);
    EXPECT_EQ(w.exit_code, run.exit_code) << run.output;
    if (w.exit_code == 12)
      EXPECT_THAT(run.output, HasSubstr("■ No files to Process.\n" + std::string(kStaleLine) +
                                        "■ Nothing new; temp/NODELIST.100 stays installed.\n"));
    else
      EXPECT_THAT(run.output, Not(HasSubstr("StaleAfterDays")));
    RunResult check = run_at(s, w.clock, {"--check"});
    EXPECT_EQ(w.exit_code, check.exit_code) << check.output;
    EXPECT_THAT(check.output,
                HasSubstr("    The run would end with " + std::to_string(w.exit_code) + ".\n"));
    if (w.exit_code == 12) {
      EXPECT_THAT(check.output, HasSubstr("    " + std::string(kStaleLine + strlen("■ "))));
    }
    // --status names it first, and a quiet week that is not stale is well.
    RunResult status = run_at(s, w.clock, {"--status"});
    EXPECT_EQ(w.exit_code == 12 ? 12 : 0, status.exit_code) << status.output;
    if (w.exit_code == 12) {
      EXPECT_EQ(0u, status.output.find(kStaleLine)) << status.output;
      EXPECT_THAT(status.output, HasSubstr("; 22 days old, more than StaleAfterDays=21\n"));
    }
  }
}

// A week that installs ends with 0 however old the list it installs, and
// the quiet week after it is stale again; the record keeps how it ended.
TEST(StaleList, AWeekThatInstallsEndsWith0WhateverTheAge) {
  RunSetup s;
  s.write_ini({{"StaleAfterDays", "21"}});
  write_file(s.temp("NODELIST.100"), list_of(100, 2030));
  write_file(s.temp("NODEDIFF.107"), diff_of(100, 2030, 107, 2030));
  const long long clock = clock_after(2030, 107, 200);
  RunResult installs = run_at(s, clock);
  EXPECT_EQ(0, installs.exit_code) << installs.output;
  EXPECT_THAT(installs.output, Not(HasSubstr("StaleAfterDays")));
  RunResult quiet = run_at(s, clock);
  EXPECT_EQ(12, quiet.exit_code) << quiet.output;
  EXPECT_THAT(quiet.output, HasSubstr("(2030-04-17), is 200 days old, more than StaleAfterDays=21"));
  EXPECT_THAT(read_file(s.temp("razozaz.rec")),
              HasSubstr("\nlast\t" + std::to_string(clock) + "\t12\n"));
}

}  // namespace
