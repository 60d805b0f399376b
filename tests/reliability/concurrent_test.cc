// Two runs started at once on the same setup.
//
// What happens: nothing is locked, so both runs work on the same files.
// Each finds the same newest list and applies the same diffs; each writes
// its new list under a file of its own and checks its CRC there, and only
// a list whose CRC matched is renamed to its day-numbered name, so the
// name always holds one complete list (either run's; they are the same).
// A run can lose the race for an input: the other run may delete the list
// or diff it has just applied (DeleteOldNodeList, DeleteNodeDiffs) before
// this one opens it, and it then ends with that application's result
// (1: no list, 2: no diff, 8: nothing to do), or finds the new list
// moved away by the other run and ends with 9.
// The move stage copies under a temporary name beside the destination and
// renames it into place, so the destination too always holds a complete
// list; but as each run moves the newest list it finds, a run that looks
// after the other has moved the newest list away moves the one before it,
// so the destination may end with last week's list, complete. Neither run
// can leave a damaged list under a real name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_check.h"
#include "program_spawn.h"
#include "run_fixture.h"

namespace {

// A list large enough that the two runs overlap while writing it.
std::string large_list(int day) {
  std::vector<std::string> lines = nodes_of_week(day);
  for (int node = 10; node < 20010; ++node)
    lines.push_back("," + std::to_string(node) + ",Node_" + std::to_string(node) +
                    ",Saltmere_TW,Sysop,99-41-555-" + std::to_string(node) + ",9600,CM,XA");
  return make_nodelist(day, 1996, lines);
}

TEST(TwoRunsAtOnce, NeitherLeavesADamagedListUnderARealName) {
  const std::string list126 = large_list(126);
  const std::string diff133 = make_nodediff(list126, large_list(133));
  const std::string diff140 = make_nodediff(large_list(133), large_list(140));
  const std::string list140 = large_list(140);
  const std::string list133 = large_list(133);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RunSetup s;
    s.write_ini({{"MoveNNL", "1"}, {"OverwriteExisting", "1"}, {"RenameWithMove", "1"},
                 {"DeleteOldNodeList", std::to_string(round % 2)},
                 {"DeleteNodeDiffs", std::to_string(round % 2)}});
    write_file(s.temp("NODELIST.126"), list126);
    write_file(s.temp("NODEDIFF.133"), diff133);
    write_file(s.temp("NODEDIFF.140"), diff140);

    Spawned first = spawn_faulty(s.dir.path(), "", "first");
    Spawned second = spawn_faulty(s.dir.path(), "", "second");
    SpawnEnd a = wait_spawned(first);
    SpawnEnd b = wait_spawned(second);
    for (const SpawnEnd *end : {&a, &b}) {
      EXPECT_EQ(0, end->signal) << end->output;
      EXPECT_TRUE(end->exit_code >= 0 && end->exit_code <= 9) << end->output;
    }
    EXPECT_EQ(std::vector<std::string>{}, damaged_lists(s.dir.at("temp"), "NODELIST", false));
    EXPECT_EQ(std::vector<std::string>{}, damaged_lists(s.dir.at("dest"), "NODELIST", true));
    // A run that got through moved a complete list of one of the weeks.
    if (a.exit_code == 0 || b.exit_code == 0) {
      std::string moved = read_file(s.dir.at("dest/NODELIST.TXT"));
      EXPECT_TRUE(moved == list140 || moved == list133)
          << "dest/NODELIST.TXT holds " << moved.size() << " bytes of no week";
    }
  }
}

}  // namespace
