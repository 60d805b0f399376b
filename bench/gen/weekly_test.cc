// The generated week must be what it claims: lists whose headers carry
// their CRC, and a nodediff that turns the old list into the new one.
#include "weekly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodelist_fixture.h"
#include "same_bytes.h"
#include "scratch.h"

namespace {

// The new list that diff makes of old, applied by the plain reading of the
// commands, independent of the utility's code; "?" on a bad command.
std::string apply_diff(const std::string &old, const std::string &diff) {
  std::vector<std::string> a = split_lines(old);
  std::vector<std::string> d = split_lines(diff);
  std::string out;
  size_t i = 0;
  for (size_t j = 1; j < d.size();) {
    char letter = d[j][0];
    size_t count = std::stoul(d[j].substr(1));
    ++j;
    if (letter == 'A') {
      for (size_t k = 0; k < count && j < d.size(); ++k) out += d[j++];
    } else if (letter == 'C' || letter == 'D') {
      for (size_t k = 0; k < count && i < a.size(); ++k, ++i)
        if (letter == 'C') out += a[i];
    } else {
      return "?";
    }
  }
  return out;
}

struct Made {
  std::string old_list, diff, new_list;
  WeekStats stats;
};

// Generates a week in dir and reads its files back.
Made make_week(const ScratchDir &dir, uint64_t bytes, uint64_t seed) {
  Made m;
  WeekPlan plan{bytes, seed, 359, 2026, 3};
  EXPECT_TRUE(write_week(plan, dir.at("old").c_str(), dir.at("diff").c_str(),
                         dir.at("new").c_str(), &m.stats));
  m.old_list = read_file(dir.at("old"));
  m.diff = read_file(dir.at("diff"));
  m.new_list = read_file(dir.at("new"));
  return m;
}

TEST(WriteWeek, DiffTurnsTheOldListIntoTheNewOneWithCorrectHeaders) {
  ScratchDir dir;
  Made m = make_week(dir, 400 * 1024, 3);
  ASSERT_GE(m.stats.old_bytes, 400u * 1024);
  EXPECT_EQ(m.stats.old_bytes, m.old_list.size());
  EXPECT_EQ(m.stats.new_bytes, m.new_list.size());
  EXPECT_GT(m.stats.changed, 0);
  EXPECT_GT(m.stats.deleted, 0);
  EXPECT_GT(m.stats.added, 0);

  std::vector<std::string> old_lines = split_lines(m.old_list);
  EXPECT_EQ(old_lines[0], nodelist_header(359, 2026, crc_after_first_line(m.old_list)));
  EXPECT_EQ(split_lines(m.new_list)[0],
            nodelist_header(1, 2027, crc_after_first_line(m.new_list)));
  EXPECT_EQ(split_lines(m.diff)[0], old_lines[0]);
  EXPECT_SAME_BYTES(apply_diff(m.old_list, m.diff), m.new_list);

  // Every line fits one read of the utility and ends in CR LF.
  for (const std::string *text : {&m.old_list, &m.diff, &m.new_list}) {
    for (const std::string &line : split_lines(*text)) {
      ASSERT_LE(line.size(), 254u) << line;
      ASSERT_GE(line.size(), 2u);
      ASSERT_EQ(line.substr(line.size() - 2), "\r\n") << line;
    }
  }
}

TEST(WriteWeek, SameSeedSameFilesOtherSeedOtherList) {
  ScratchDir one, two, three;
  Made a = make_week(one, 64 * 1024, 5);
  Made b = make_week(two, 64 * 1024, 5);
  Made c = make_week(three, 64 * 1024, 6);
  EXPECT_SAME_BYTES(a.old_list, b.old_list);
  EXPECT_SAME_BYTES(a.diff, b.diff);
  EXPECT_SAME_BYTES(a.new_list, b.new_list);
  EXPECT_NE(a.old_list, c.old_list);
}

TEST(WriteWeek, ListAloneIsTheListOfTheWeek) {
  ScratchDir dir;
  Made m = make_week(dir, 64 * 1024, 9);
  WeekStats stats{};
  WeekPlan plan{64 * 1024, 9, 359, 2026, 3};
  ASSERT_TRUE(write_week(plan, dir.at("alone").c_str(), nullptr, nullptr, &stats));
  EXPECT_SAME_BYTES(read_file(dir.at("alone")), m.old_list);
}

TEST(WriteWeek, NoWeekIntoADirectoryThatIsMissing) {
  ScratchDir dir;
  WeekStats stats{};
  WeekPlan plan{1024, 1, 100, 2026, 3};
  EXPECT_FALSE(write_week(plan, dir.at("none/old").c_str(), nullptr, nullptr, &stats));
}

}  // namespace
