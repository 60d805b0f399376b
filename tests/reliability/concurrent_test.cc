// Two runs at once on one setup, and a run that finds its setup locked.
//
// A run holds the lock file temp/razozaz.lck from its settings to its
// end; a second run waits for it, up to SharedFileTimeOut seconds, and
// then either does its own run on what the first left (nothing new: 8)
// or gives up with 11. So each run ends with 0, 8 or 11, and the
// installed list is always complete and the newest.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "archive_test_support.h"
#include "clock.h"
#include "file_text.h"
#include "list_check.h"
#include "os.h"
#include "program_spawn.h"
#include "run_fixture.h"
#include "setup_lock.h"

namespace {

// A list large enough that the two runs overlap while they work on it.
std::string large_list(int day) {
  std::vector<std::string> lines = nodes_of_week(day);
  for (int node = 10; node < 20010; ++node)
    lines.push_back("," + std::to_string(node) + ",Node_" + std::to_string(node) +
                    ",Saltmere_TW,Sysop,99-41-555-" + std::to_string(node) + ",9600,CM,XA");
  return make_nodelist(day, 1996, lines);
}

// What arrives in in/ in each round.
enum Arrival { kPackedFullList, kPlainDiffs };

struct Weekly {
  const char *name;
  Arrival arrival;
  int newest_day;  // the day of the list that must be installed after both runs
};

class TwoRunsAtOnce : public testing::TestWithParam<Weekly> {};

TEST_P(TwoRunsAtOnce, InstallTheNewestCompleteListAndEndWith0Or8Or11) {
  const Weekly &w = GetParam();
  if (w.arrival == kPackedFullList) SKIP_IF_MISSING(missing_archivers({kZip}));
  const std::string list126 = large_list(126);
  const std::string list133 = large_list(133);
  const std::string list140 = large_list(140);
  const std::string diff133 = make_nodediff(list126, list133);
  const std::string diff140 = make_nodediff(list133, list140);
  const std::string newest = w.newest_day == 133 ? list133 : list140;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RunSetup s;
    make_dir(s.dir.at("in"));
    s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"},
                 {"OverwriteExisting", "1"}, {"SharedFileTimeOut", "0"},
                 {"DeleteOldNodeList", std::to_string(round % 2)},
                 {"DeleteNodeDiffs", std::to_string(round % 2)}});
    write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) + example_archivers());
    write_file(s.dir.at("dest/NODELIST.126"), list126);
    if (w.arrival == kPackedFullList) {
      make_dir(s.dir.at("work"));
      write_file(s.dir.at("work/NODELIST.133"), list133);
      pack_file(kZip, s.dir.at("in/NODELIST.Z33"), s.dir.at("work/NODELIST.133"));
    } else {
      write_file(s.dir.at("in/NODEDIFF.133"), diff133);
      write_file(s.dir.at("in/NODEDIFF.140"), diff140);
    }

    Spawned first = spawn_faulty(s.dir.path(), "", "first");
    Spawned second = spawn_faulty(s.dir.path(), "", "second");
    SpawnEnd a = wait_spawned(first);
    SpawnEnd b = wait_spawned(second);
    for (const SpawnEnd *end : {&a, &b}) {
      EXPECT_EQ(0, end->signal) << end->output;
      EXPECT_TRUE(end->exit_code == 0 || end->exit_code == 8 || end->exit_code == 11)
          << end->output;
    }
    EXPECT_TRUE(a.exit_code == 0 || b.exit_code == 0) << a.output << b.output;
    const std::string installed = "dest/NODELIST." + std::to_string(w.newest_day);
    ASSERT_TRUE(file_exists(s.dir.at(installed))) << a.output << b.output;
    EXPECT_TRUE(newest == read_file(s.dir.at(installed)))
        << installed << " is not the newest list, complete";
    EXPECT_EQ(std::vector<std::string>{}, damaged_lists(s.dir.at("temp"), "NODELIST", false));
    EXPECT_EQ(std::vector<std::string>{}, damaged_lists(s.dir.at("dest"), "NODELIST", true));
  }
}

INSTANTIATE_TEST_SUITE_P(Weeks, TwoRunsAtOnce,
                         testing::Values(Weekly{"packed_full_list", kPackedFullList, 133},
                                         Weekly{"plain_nodediffs", kPlainDiffs, 140}),
                         [](const testing::TestParamInfo<Weekly> &i) {
                           return std::string(i.param.name);
                         });

// A setup whose lock this test holds, as another run would.
struct LockedSetup : RunSetup {
  LockedSetup() {
    write_file(temp("NODELIST.126"), list_of(126, 1996));
    write_file(temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
    EXPECT_EQ(kLockTaken, plat_lock_try(&lock, temp(kPlatLockName).c_str()));
  }
  ~LockedSetup() { plat_lock_release(&lock); }
  // The holder as the run names it.
  std::string holder() const { return std::to_string(plat_os_process_id()); }
  PlatSetupLock lock;
};

TEST(LockedSetup, ARunGivesUpAfterTheTimeOutAndChangesNothing) {
  LockedSetup s;
  s.write_ini({{"SharedFileTimeOut", "1"}});
  SpawnEnd end = run_faulty(s.dir.path(), "");
  EXPECT_EQ(11, end.exit_code) << end.output;
  EXPECT_NE(std::string::npos,
            end.output.find("■ Waiting up to 1 seconds for " + native_path("temp/razozaz.lck") +
                            ", which run " + s.holder() + " holds...\n"))
      << end.output;
  EXPECT_NE(std::string::npos,
            end.output.find("■ Another run, process " + s.holder() + ", holds this setup"))
      << end.output;
  EXPECT_FALSE(file_exists(s.temp("NODELIST.133")));
  EXPECT_EQ(list_of(126, 1996), read_file(s.temp("NODELIST.126")));
}

// The clock counts whole seconds, and a wait may start anywhere within
// one: a run that gives up after SharedFileTimeOut=1 has waited at least
// a second all the same, whatever part of its second the wait began in.
TEST(LockedSetup, ATimeOutOfOneSecondWaitsAtLeastASecondWhereverItStarts) {
  using std::chrono::milliseconds;
  LockedSetup s;
  s.write_ini({{"SharedFileTimeOut", "1"}});
  for (int tenths : {1, 4, 7, 9}) {
    SCOPED_TRACE("started " + std::to_string(tenths) + " tenths into a second of the clock");
    long long into = std::chrono::duration_cast<milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count() %
                     1000;
    std::this_thread::sleep_for(milliseconds((tenths * 100 - into + 1000) % 1000));
    auto start = std::chrono::steady_clock::now();
    SpawnEnd end = run_faulty(s.dir.path(), "");
    long long waited_ms =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(11, end.exit_code) << end.output;
    EXPECT_GE(waited_ms, 1000);
  }
}

TEST(LockedSetup, AWaitWithoutLimitIsInTheLogAndEndsWhenTheLockGoes) {
  LockedSetup s;
  s.write_ini({{"SharedFileTimeOut", "0"}});
  Spawned run = spawn_faulty(s.dir.path(), "", "waiting");
  const std::string waiting = "■ Waiting without limit for " +
                              native_path("temp/razozaz.lck") + ", which run " + s.holder() +
                              " holds...\n";
  bool logged = false;
  for (int i = 0; i < 1000 && !logged; ++i) {
    plat_sleep_ms(10);
    logged = file_exists(run.output_path) &&
             text_from_file_form(read_file(run.output_path)).find(waiting) != std::string::npos;
  }
  EXPECT_TRUE(logged) << "the log does not say what the run waits for";
  // Held well past a second, so that a wait cut short at any time limit
  // shows.
  plat_sleep_ms(2500);
  EXPECT_FALSE(file_exists(s.temp("NODELIST.133"))) << "the run went on while locked";
  plat_lock_release(&s.lock);
  SpawnEnd end = wait_spawned(run);
  EXPECT_EQ(0, end.exit_code) << end.output;
  EXPECT_EQ(list_of(133, 1996), read_file(s.temp("NODELIST.133")));
}

// Another program that holds the lock file (flock(1), or a run whose id
// is blanked) is not named as a run of razozaz, nor is a run long ended.
TEST(LockedSetup, AHolderThatIsNoRunIsNotNamedByAProcessId) {
  LockedSetup s;
  s.write_ini({{"SharedFileTimeOut", "1"}});
  for (const char *id : {"", "999999999\n"}) {
    write_file(s.temp(kPlatLockName), id);
    SpawnEnd end = run_faulty(s.dir.path(), "");
    EXPECT_EQ(11, end.exit_code) << end.output;
    EXPECT_NE(std::string::npos,
              end.output.find("■ Waiting up to 1 seconds for " +
                              native_path("temp/razozaz.lck") +
                              ", which another program holds...\n"))
        << end.output;
    EXPECT_NE(std::string::npos,
              end.output.find("■ Another program holds the lock of this setup (" +
                              native_path("temp/razozaz.lck") + "); this run changed nothing.\n"))
        << end.output;
    EXPECT_EQ(std::string::npos, end.output.find("process")) << end.output;
  }
}

TEST(LockedSetup, CheckAndVerifyTakeNoLock) {
  LockedSetup s;
  s.write_ini({{"SharedFileTimeOut", "0"}});
  RunResult check = s.run({"--check"});
  EXPECT_EQ(0, check.exit_code) << check.output;
  RunResult verify = s.run({"--verify", "temp/NODELIST.126"});
  EXPECT_EQ(0, verify.exit_code) << verify.output;
}

// Where lists and nodediffs share the lock file's base name, the lock file
// is neither a list nor a nodediff to the run, and no clearing deletes it.
TEST(LockedSetup, TheLockFileIsNoListAndStays) {
  RunSetup s;
  s.write_ini({{"NodeListName", "razozaz"}, {"NodeDiffName", "razozaz"},
               {"NewNodeListName", "razozaz"}, {"DeleteOldNodeList", "1"},
               {"DeleteNodeDiffs", "1"}});
  write_file(s.temp("razozaz.126"), list_of(126, 1996));
  write_file(s.temp("razozaz.133"), diff_of(126, 1996, 133, 1996));
  for (int run = 0; run < 2; ++run) {
    SpawnEnd end = run_faulty(s.dir.path(), "");
    EXPECT_EQ(run == 0 ? 0 : 8, end.exit_code) << end.output;
  }
  EXPECT_EQ(list_of(133, 1996), read_file(s.temp("razozaz.133")));
  EXPECT_EQ((std::vector<std::string>{"razozaz.133", "razozaz.lck", "razozaz.rec"}), names_in(s.temp("")));
}

// Without its temp directory a setup cannot be locked: the settings are
// wrong, and nothing is done.
TEST(LockedSetup, AMissingTempDirectoryIsASettingsMistake) {
  RunSetup s;
  s.write_ini({{"TempDirectory", "nowhere/"}});
  SpawnEnd end = run_faulty(s.dir.path(), "");
  EXPECT_EQ(7, end.exit_code) << end.output;
  EXPECT_NE(std::string::npos,
            end.output.find("■ Setting TempDirectory names the directory nowhere/, which does "
                            "not exist.\n"))
      << end.output;
}

}  // namespace
