// Crash safety: the utility is killed (as by SIGKILL, no clean-up) in place of
// each of its changes to the disk in turn, during the applications and the
// move stage. After every kill each list under a real name is complete (its
// CRC matches), the INI file is intact, and normal runs complete the update.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "list_check.h"
#include "program_spawn.h"
#include "run_fixture.h"
#include "text.h"

namespace {

// A list far larger than one write of a stream's buffer, so that a kill
// also falls between the writes of one file: the week's changing nodes,
// then thousands of nodes that stay.
std::string big_list(int day) {
  std::vector<std::string> lines = nodes_of_week(day);
  char line[128];
  for (int node = 10; node < 20010; ++node) {
    snprintf(line, sizeof line, ",%d,Node_%d,Saltmere_TW,Sysop_%d,99-41-555-%04d,9600,CM,XA",
             node, node, node, node % 10000);
    lines.push_back(line);
  }
  return make_nodelist(day, 1996, lines);
}

// The diff from one week's big list to the next week's.
std::string big_diff(int from_day, int to_day) {
  return make_nodediff(big_list(from_day), big_list(to_day));
}

// Tells whether the file at path holds exactly bytes; says only what
// differs, as the lists are far too long to print.
testing::AssertionResult holds(const std::string &path, const std::string &bytes) {
  if (!file_exists(path)) return testing::AssertionFailure() << path << " is missing";
  std::string got = read_file(path);
  if (got == bytes) return testing::AssertionSuccess();
  return testing::AssertionFailure() << path << " holds " << got.size() << " bytes, not the "
                                     << bytes.size() << " bytes of its list";
}

struct CrashCase {
  const char *name;
  std::map<std::string, std::string> settings;
  const char *final_list;  // where the list of the last week ends up
};

// The names of the entries of dir that are not real names: what a kill
// left behind under temporary names.
std::vector<std::string> leftovers(const std::string &dir, const std::string &base) {
  std::vector<std::string> left;
  for (const std::string &name : names_in(dir))
    if (name[0] == '.' || equal_nocase(name.c_str(), (base + ".tmp").c_str()))
      left.push_back(name);
  return left;
}

// Names a case by its name in test listings.
void PrintTo(const CrashCase &c, std::ostream *os) { *os << c.name; }

class Crash : public testing::TestWithParam<CrashCase> {};

// Two weeks to apply from NODELIST.126; the inputs are deleted as they
// are used, so deletions are among the points of death too.
TEST_P(Crash, EveryKillLeavesCompleteListsAndARunFinishesTheUpdate) {
  const CrashCase &c = GetParam();
  const std::string list126 = big_list(126);
  const std::string diff133 = big_diff(126, 133);
  const std::string diff140 = big_diff(133, 140);
  const std::string diff147 = big_diff(140, 147);
  std::map<std::string, int> left_behind;
  int kills = 0;
  for (int n = 0;; ++n) {
    ASSERT_LT(n, 1000) << "the run never got through without being killed";
    RunSetup s;
    std::map<std::string, std::string> settings = c.settings;
    settings["DeleteOldNodeList"] = "1";
    settings["DeleteNodeDiffs"] = "1";
    s.write_ini(settings);
    const std::string ini = read_file(s.dir.at("razozaz.ini"));
    write_file(s.temp("NODELIST.126"), list126);
    write_file(s.temp("NODEDIFF.133"), diff133);
    write_file(s.temp("NODEDIFF.140"), diff140);
    // Last week's list at the destination, which the move replaces.
    write_file(s.dir.at("dest/NODELIST.TXT"), big_list(119));

    SpawnEnd killed = run_faulty(s.dir.path(), "kill-after-writes=" + std::to_string(n));
    if (killed.signal == 0) {
      // Fewer changes than n: the whole run went through.
      EXPECT_EQ(0, killed.exit_code) << killed.output;
      EXPECT_TRUE(holds(s.dir.at(c.final_list), big_list(140)));
      break;
    }
    ++kills;
    ASSERT_EQ(kKillSignal, killed.signal) << "after " << n << " changes";
    SCOPED_TRACE("killed after " + std::to_string(n) + " changes");
    EXPECT_EQ(std::vector<std::string>{}, damaged_lists(s.dir.at("temp"), "NODELIST", false));
    EXPECT_EQ(std::vector<std::string>{}, damaged_lists(s.dir.at("dest"), "NODELIST", true));
    EXPECT_EQ(ini, read_file(s.dir.at("razozaz.ini")));
    for (const char *dir : {"temp", "dest"})
      for (const std::string &name : leftovers(s.dir.at(dir), "NODELIST"))
        ++left_behind[std::string(dir) + "/" + (name[0] == '.' ? std::string(".razozaz-<pid>-<n>") : name)];

    // A run with the same files applies the weeks not yet applied and
    // installs the last; a list made but not yet installed when the kill
    // came is installed as the newest checked list. Only when the kill
    // came after the list was in place is there nothing new (8). Next
    // week's diff then brings it up to date.
    SpawnEnd again = run_faulty(s.dir.path(), "");
    ASSERT_TRUE(again.exit_code == 0 || again.exit_code == 8) << again.output;
    EXPECT_TRUE(holds(s.dir.at(c.final_list), big_list(140))) << again.output;
    write_file(s.temp("NODEDIFF.147"), diff147);
    SpawnEnd next = run_faulty(s.dir.path(), "");
    EXPECT_EQ(0, next.exit_code) << next.output;
    std::string final_147 =
        std::string(c.final_list) == "temp/NODELIST.140" ? "temp/NODELIST.147" : c.final_list;
    EXPECT_TRUE(holds(s.dir.at(final_147), big_list(147)));
    EXPECT_EQ(std::vector<std::string>{}, damaged_lists(s.dir.at("temp"), "NODELIST", false));
    EXPECT_EQ(std::vector<std::string>{}, damaged_lists(s.dir.at("dest"), "NODELIST", true));
    // What the kill left under hidden names is cleared by the runs after it.
    for (const char *dir : {"temp", "dest"})
      for (const std::string &name : leftovers(s.dir.at(dir), "NODELIST"))
        EXPECT_NE('.', name[0]) << dir << "/" << name << " is left after the runs";
  }
  EXPECT_GT(kills, 10) << "too few points of death to say anything";
  std::string summary = std::to_string(kills) + " kills; left under temporary names:";
  for (const auto &l : left_behind) summary += " " + l.first + " x" + std::to_string(l.second);
  RecordProperty("summary", summary);
  printf("%s: %s\n", c.name, summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Crash,
    testing::Values(CrashCase{"applications", {}, "temp/NODELIST.140"},
                    CrashCase{"applications_and_move",
                              {{"MoveNNL", "1"}, {"OverwriteExisting", "1"},
                               {"RenameWithMove", "1"}},
                              "dest/NODELIST.TXT"}),
    [](const testing::TestParamInfo<CrashCase> &i) { return std::string(i.param.name); });

}  // namespace
