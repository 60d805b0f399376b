// The next issue told from the issues installed: weekly and daily
// networks, skipped weeks, re-issues, and the names their files carry.
#include "next_issue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nlnames.h"
#include "scratch.h"

namespace {

// The install of the list whose first line is line, come as came_as.
RecordInstall install(const std::string &line, const std::string &came_as) {
  RecordInstall i{line, ListDate{false, 0, 0, 0}, came_as, 1, 1, 1, 1};
  int16_t day = 0, year = 0;
  if (parse_nl_day(line.c_str(), day, year) == 0) i.date = ListDate{true, year, day, 0};
  return i;
}

// The install of a made-up list of day of year.
RecordInstall made_up(int day, int year, const std::string &came_as) {
  return install(";A Testnet Nodelist for Someday, Month 1, " + std::to_string(year) +
                     " -- Day number " + std::to_string(day) + " : 12345\r\n",
                 came_as);
}

// The first line of a real list kept for the tests.
std::string real_first_line(const std::string &file) {
  std::string text = read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/tests/data/realdata/" + file);
  return text.substr(0, text.find('\n') + 1);
}

// The installs of real weeks: each list's own first line, each come as
// the network's nodediff of its day (name + its two digits) or, with no
// nodediff, as the list itself.
std::vector<RecordInstall> real_weeks(const std::string &dir, const std::string &base,
                                      const std::vector<std::string> &days, bool diffs) {
  std::vector<RecordInstall> weeks;
  for (const std::string &day : days)
    weeks.push_back(install(real_first_line(dir + base + "." + day),
                            diffs ? base + ".d" + day.substr(1) : base + "." + day));
  return weeks;
}

TEST(NextIssue, FollowsTheNetworksHabit) {
  const struct {
    const char *what;
    std::vector<RecordInstall> installs;
    const char *diff_base;
    int interval, day, year;
    const char *name;
  } cases[] = {
      {"TQWNet's weeks across the year end",
       real_weeks("tqwnet/chain-2025d325-to-2026d002/", "tqwnet",
                  {"325", "332", "339", "346", "353", "360", "002"}, true),
       "tqwnet", 7, 9, 2026, "tqwnet.d09"},
      {"fsxNet's full lists, one a Friday",
       real_weeks("fsxnet/", "FSXNET", {"304", "311", "318", "325", "332", "339", "346"}, false),
       "FSXNET", 7, 353, 2020, "FSXNET.353"},
      {"a daily nodediff across the year end",
       {made_up(364, 2026, "NODEDIFF.364"), made_up(365, 2026, "NODEDIFF.365"),
        made_up(1, 2027, "NODEDIFF.001")},
       "NODEDIFF", 1, 2, 2027, "NODEDIFF.002"},
      {"a skipped week and a re-issue are no habit",
       {made_up(4, 2027, "NODEDIFF.4"), made_up(11, 2027, "NODEDIFF.11"),
        made_up(25, 2027, "NODEDIFF.25"), made_up(25, 2027, "NODELIST.25"),
        made_up(32, 2027, "NODEDIFF.32")},
       "NODEDIFF", 7, 39, 2027, "NODEDIFF.39"},
      {"of two steps as common, the later",
       {made_up(1, 2027, "NODEDIFF.001"), made_up(8, 2027, "NODEDIFF.008"),
        made_up(9, 2027, "NODEDIFF.009")},
       "NODEDIFF", 1, 10, 2027, "NODEDIFF.010"},
      {"full lists of a network that sends nodediffs",
       {made_up(362, 2026, "NODELIST.362"), made_up(4, 2027, "NODELIST.004")},
       "NODEDIFF", 7, 11, 2027, "NODEDIFF.011"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    NextIssue next = next_issue(c.installs, c.diff_base);
    ASSERT_TRUE(next.known);
    EXPECT_EQ(c.interval, next.interval);
    EXPECT_EQ(c.day, next.date.day);
    EXPECT_EQ(c.year, next.date.year);
    EXPECT_EQ(c.name, next.name);
  }
}

TEST(NextIssue, IsNotKnownBeforeTwoDaysWereInstalled) {
  EXPECT_FALSE(next_issue({}, "NODEDIFF").known);
  EXPECT_FALSE(next_issue({made_up(4, 2027, "NODEDIFF.004")}, "NODEDIFF").known);
  EXPECT_FALSE(next_issue({made_up(4, 2027, "NODELIST.004"), made_up(4, 2027, "NODELIST.004")},
                          "NODEDIFF")
                   .known)
      << "a re-issue of one day tells no step";
}

TEST(NextIssue, NamesKeepTheFormOfTheDay) {
  const struct {
    const char *name;
    int from, day;
    const char *next;
  } cases[] = {
      {"NODEDIFF.004", 4, 11, "NODEDIFF.011"}, {"NODEDIFF.4", 4, 11, "NODEDIFF.11"},
      {"tqwnet.d02", 2, 9, "tqwnet.d09"},      {"tqwnet.d60", 360, 2, "tqwnet.d02"},
      {"NODEDIFF.362", 362, 4, "NODEDIFF.004"}, {"NODEDIFF.TXT", 4, 11, ""},
      {"NODEDIFF", 4, 11, ""},
  };
  for (const auto &c : cases) EXPECT_EQ(c.next, name_for_day(c.name, c.from, c.day)) << c.name;
}

}  // namespace
