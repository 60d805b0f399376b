// A machine whose clock is wrong: a board without a real-time clock boots
// in 1970 until the network time arrives. The run measures how far ahead
// a list may be dated from the later of the clock and the installed list,
// so the network's lists still install, and names the clock.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "program_spawn.h"
#include "run_fixture.h"

namespace {

// The day of the year and the year of this week, kept clear of the year's
// end so that the next week's nodediff keeps the year.
void this_week(int *day, int *year) {
  time_t now = time(nullptr);
  struct tm utc {};
#if defined(_WIN32)
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  *day = utc.tm_yday + 1 > 350 ? 350 : utc.tm_yday + 1;
  *year = utc.tm_year + 1900;
}

TEST(WrongClock, InNineteenSeventyTheNextNodediffAppliesAndAListOf2099StaysAside) {
  int day = 0;
  int year = 0;
  this_week(&day, &year);
  const std::string next = std::to_string(day + 7);
  RunSetup s;
  make_dir(s.dir.at("in"));
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}});
  write_file(s.temp("NODELIST." + std::to_string(day)), list_of(day, year));
  write_file(s.temp("NODEDIFF." + next), diff_of(day, year, day + 7, year));
  const std::string boot_in_1970 = "clock=3600";

  SpawnEnd week = run_faulty(s.dir.path(), boot_in_1970);
  EXPECT_EQ(0, week.exit_code) << week.output;
  EXPECT_EQ(list_of(day + 7, year), read_file(s.temp("NODELIST." + next))) << week.output;
  EXPECT_NE(std::string::npos,
            week.output.find("■ The clock (day 1 of 1970) is "))
      << week.output;
  EXPECT_NE(std::string::npos,
            week.output.find(" days behind the installed list's date (day " +
                             std::to_string(day) + " of " + std::to_string(year) +
                             "); lists are measured from the list's date.\n"))
      << week.output;

  write_file(s.dir.at("in/NODELIST.300"), list_of(300, 2099));
  SpawnEnd ahead = run_faulty(s.dir.path(), boot_in_1970);
  EXPECT_EQ(5, ahead.exit_code) << ahead.output;
  EXPECT_NE(std::string::npos,
            ahead.output.find("■ The node list temp/NODELIST.300 is dated day 300 of 2099, "
                              "more than 60 days ahead of the clock; it is not installed!\n"))
      << ahead.output;
  EXPECT_EQ(list_of(day + 7, year), read_file(s.temp("NODELIST." + next)));
}

}  // namespace
