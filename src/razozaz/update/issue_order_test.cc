/*
 * Pins down the calendar arithmetic at leap days and year ends, and the ranking of issues that
 * share a date. The calendar cases run from tables, each failure naming its input. The ranking
 * cases set several variants against one installed issue, each differing from it in what a single
 * rule looks at.
 */
#include "issue_order.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ListDate date(int year, int day) {
  return ListDate{true, static_cast<int16_t>(year), static_cast<int16_t>(day), 0};
}

TEST(Calendar, CountsDaysAcrossYearEndsAndLeapYears) {
  EXPECT_EQ(366, day_count(2024, 365) - day_count(2023, 364)) << "2024 has a day 366";
  EXPECT_EQ(1, day_count(2025, 1) - day_count(2024, 366));
  // Year 2000 keeps its leap day through the division by 400; 1900 loses its own through the
  // division by 100.
  EXPECT_EQ(1, day_count(2001, 1) - day_count(2000, 366)) << "2000 is a leap year";
  EXPECT_EQ(1, day_count(1901, 1) - day_count(1900, 365)) << "1900 is not";
}

// 86399 and 86400 stand on either side of a midnight, where the day must change.
TEST(Calendar, ClockSecondsGiveTheDayOfTheYear) {
  const struct {
    long long seconds;
    int year;
    int day;
  } cases[] = {
      {0, 1970, 1},
      {86399, 1970, 1},
      {86400, 1970, 2},
      {951782400, 2000, 60},   // 2000-02-29
      {1735603200, 2024, 366}, // 2024-12-31
      {1767225600, 2026, 1},
  };
  for (const auto &c : cases) {
    ListDate d = date_of_clock(c.seconds);
    EXPECT_EQ(c.year, d.year) << c.seconds;
    EXPECT_EQ(c.day, d.day) << c.seconds;
  }
}

TEST(Calendar, DatesAndTimesAreWrittenInIsoForm) {
  const struct {
    int year, day;
    const char *date;  // nullptr: no day of that year
  } dates[] = {
      {2027, 1, "2027-01-01"},   {2027, 59, "2027-02-28"}, {2027, 60, "2027-03-01"},
      {2024, 60, "2024-02-29"},  {2024, 366, "2024-12-31"}, {2026, 2, "2026-01-02"},
      {2027, 366, nullptr},      {2027, 0, nullptr},
  };
  for (const auto &c : dates) {
    char text[16] = "";
    EXPECT_EQ(c.date != nullptr, iso_date(c.year, c.day, text, sizeof text)) << c.day;
    if (c.date != nullptr) {
      EXPECT_STREQ(c.date, text);
    }
  }
  char time[32];
  // 951825845 is 43445 seconds past midnight: 12 hours, 4 minutes and 5 seconds.
  ASSERT_TRUE(iso_time(951825845, time, sizeof time));
  EXPECT_STREQ("2000-02-29T12:04:05Z", time);
  ASSERT_TRUE(iso_time(0, time, sizeof time));
  EXPECT_STREQ("1970-01-01T00:00:00Z", time);
  EXPECT_FALSE(iso_time(-1, time, sizeof time));
  EXPECT_FALSE(iso_time(951825845, time, 20)) << "the text and its end take 21 bytes";
}

// Day 362 plus 7 is 369, which gives day 3 after a leap year of 366 days but day 4 after one of
// 365. The steps back by 7 undo two of these moves.
TEST(Calendar, DaysMoveOnAndBackAcrossTheYearEnd) {
  const struct {
    int year, day, change, to_year, to_day;
  } cases[] = {
      {1996, 362, 7, 1997, 3}, {1995, 362, 7, 1996, 4}, {2000, 362, 7, 2001, 3},
      {1997, 3, -7, 1996, 362}, {1996, 4, -7, 1995, 362}, {2026, 100, -7, 2026, 93},
  };
  for (const auto &c : cases) {
    int16_t year = static_cast<int16_t>(c.year), day = static_cast<int16_t>(c.day);
    add_days(&year, &day, c.change);
    EXPECT_EQ(c.to_year, year) << c.year << "/" << c.day << " " << c.change;
    EXPECT_EQ(c.to_day, day) << c.year << "/" << c.day << " " << c.change;
  }
}

// A first line carries the CRC of the body, so two issues of a day differ
// in it; which one is current is told by when each arrived.
TEST(IssueOrder, DateFirstThenArrival) {
  // The keys below point at these dates and strings, so they must outlive the keys.
  ListDate d100 = date(2026, 100), d107 = date(2026, 107);
  std::string first = "first issue", again = "issued again";
  IssueKey installed{&d100, &first, 900, {3, 50}};
  IssueKey reissue{&d100, &again, 910, {4, 10}};
  // Its time, 99, is above the installed issue's 50, but run 2 comes before run 3, and the run
  // decides first.
  IssueKey stale{&d100, &again, 910, {2, 99}};
  // Run 5 is later than the installed issue's, so only same_issue keeps this copy from following
  // it.
  IssueKey copy{&d100, &first, 900, {5, 0}};
  // It has the earliest run of all, so only its date can put it ahead.
  IssueKey next{&d107, &again, 900, {1, 0}};
  IssueKey unknown_size{&d100, &first, -1, {9, 0}};

  EXPECT_TRUE(may_follow(reissue, installed));
  EXPECT_FALSE(may_follow(stale, installed)) << "arrived before the installed one";
  EXPECT_FALSE(may_follow(copy, installed)) << "a copy of the installed issue";
  EXPECT_TRUE(may_follow(next, installed)) << "a newer date, whenever it arrived";
  EXPECT_TRUE(superseded(stale, installed));
  EXPECT_FALSE(superseded(copy, installed));
  EXPECT_FALSE(superseded(reissue, installed));
  // The roles are swapped here: the newer list counts as installed and the older one falls behind
  // it.
  EXPECT_TRUE(superseded(installed, next));
  EXPECT_TRUE(later_issue(reissue, installed));
  EXPECT_FALSE(later_issue(stale, installed));
  EXPECT_TRUE(same_issue(unknown_size, installed)) << "an unknown size compares by line";
  // Both sizes are known and differ, 901 against 900, so an equal first line is not enough. The
  // empty arrival plays no part in same_issue.
  EXPECT_FALSE(same_issue(IssueKey{&d100, &first, 901, {}}, installed));
}

// The first two pairs set a later time against an earlier run, in both directions.
TEST(IssueOrder, ArrivalsOrderByRunThenTime) {
  EXPECT_LT(compare_arrivals({1, 900}, {2, 100}), 0);
  EXPECT_GT(compare_arrivals({2, 100}, {1, 900}), 0);
  EXPECT_LT(compare_arrivals({2, 100}, {2, 101}), 0);
  EXPECT_EQ(0, compare_arrivals({2, 100}, {2, 100}));
}

}  // namespace
