// The crash table: a weekly run killed (as by SIGKILL or a power cut, with
// no clean-up) in place of its operation number N of one kind, for every N
// until the run gets through, in three setups; each kill is followed by a
// normal run. After it the installed list, the archive holding it and the
// hub's nodediff are right, no work file is left in any directory the run
// writes to, and the run ended with the code of the point the kill came
// at: before the new list is in place the run installs it (0); once it is
// in place but the record not yet written, it finishes the job (0, with
// its line); once the record is written, nothing is new (8). A run after
// that ends 8 and puts nothing right: the record agrees with the disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "archive_test_support.h"
#include "list_check.h"
#include "program_spawn.h"
#include "run_fixture.h"
#include "text.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// How the week's new list arrives, and what the run makes of it.
enum WeekArrives {
  kNodediffPacked = 0,  // a nodediff applied to the installed list; packed with zip, moved
  kZippedFullList = 1,  // a full list packed with zip; unpacked, packed again, moved
  kHubFullList = 2,     // a full list, with MakeNodeDiffTo set: the hub's nodediff too
};

struct CrashSetup {
  const char *name;
  WeekArrives arrives;
  bool big;  // lists far longer than one write, so that a kill falls between the writes of a file
};

void PrintTo(const CrashSetup &s, std::ostream *os) { *os << s.name; }

// The kinds of operation the fault counts (faults.h, kill-at).
const char *const kKinds[] = {"open", "write", "rename", "delete", "sync", "truncate", "reserve"};

// The list of day 119 is installed; the week brings the list of day 126.
constexpr int kBefore = 119;
constexpr int kWeek = 126;

// The list of the week of day; with big, thousands of nodes that stay.
std::string week_list(int day, bool big) {
  std::vector<std::string> lines = nodes_of_week(day);
  char line[128];
  for (int node = 10; big && node < 20010; ++node) {
    snprintf(line, sizeof line, ",%d,Node_%d,Saltmere_TW,Sysop_%d,99-41-555-%04d,9600,CM,XA",
             node, node, node, node % 10000);
    lines.push_back(line);
  }
  return make_nodelist(day, 1996, lines);
}

// The settings of every setup: what arrives in in/ is brought into temp/,
// the new list is packed into dest/NODELIST.ZIP and moved to dest/, and
// what is out of date is deleted; a hub writes its nodediffs to out/.
void write_settings(RunSetup *s, const CrashSetup &setup) {
  std::map<std::string, std::string> settings = {
      {"DecompressNodeListsAndDiffs", "1"}, {"ArchiveNewNodeList", "1"}, {"MoveNNL", "1"},
      {"OverwriteExisting", "1"},           {"DeleteNodeDiffs", "1"},    {"DeleteOldNodeList", "1"}};
  if (setup.arrives == kHubFullList) settings["MakeNodeDiffTo"] = "out/";
  s->write_ini(settings);
  write_file(s->dir.at("razozaz.ini"),
             read_file(s->dir.at("razozaz.ini")) + "[Archivers]\n1=ZIP\n" + example_archivers());
}

// Puts what the network sends for the week into in/.
void send_week(const RunSetup &s, const CrashSetup &setup) {
  const std::string list = week_list(kWeek, setup.big);
  const std::string name = "NODELIST." + std::to_string(kWeek);
  if (setup.arrives == kNodediffPacked) {
    write_file(s.dir.at("in/NODEDIFF." + std::to_string(kWeek)),
               make_nodediff(week_list(kBefore, setup.big), list));
  } else if (setup.arrives == kZippedFullList) {
    write_file(s.dir.at(name), list);
    pack_file(kZip, s.dir.at("in/NODELIST.Z26"), s.dir.at(name));
    std::remove(s.dir.at(name).c_str());
  } else {
    write_file(s.dir.at("in/" + name), list);
  }
}

// Copies the setup from one directory into another, each file with its
// time, as the record holds the times of what arrived.
void copy_setup(const std::string &from, const std::string &to) {
  namespace fs = std::filesystem;
  for (const fs::directory_entry &e : fs::recursive_directory_iterator(from)) {
    fs::path copy = fs::path(to) / fs::relative(e.path(), from);
    if (e.is_directory()) {
      fs::create_directories(copy);
    } else {
      fs::copy_file(e.path(), copy, fs::copy_options::overwrite_existing);
      fs::last_write_time(copy, e.last_write_time());
    }
  }
}

// The entries of dir that a run makes under names of its own while it
// works: hidden files being written, the scratch directories of the
// archivers and of the nodediff's check, and the kept output of a failed
// application.
std::vector<std::string> work_files(const std::string &dir) {
  std::vector<std::string> left;
  for (const std::string &name : names_in(dir))
    for (const char *work : {".razozaz-", "razozaz-pack.", "razozaz-unpack.", "razozaz-makediff."})
      if (name.rfind(work, 0) == 0 || equal_nocase(name.c_str(), "nodelist.tmp"))
        left.push_back(name);
  return left;
}

// The point a kill came at, as the disk shows it.
enum KillPoint { kBeforeList = 0, kListInPlace = 1, kRecorded = 2 };

// Checks that the list of the week is installed with all that goes with
// it, and nothing of a run's work is left.
void expect_week_whole(const ScratchDir &dir, const CrashSetup &setup) {
  const std::string list = week_list(kWeek, setup.big);
  const std::string name = "NODELIST." + std::to_string(kWeek);
  EXPECT_THAT(names_in(dir.at("dest")), testing::ElementsAre(name, "NODELIST.ZIP"));
  EXPECT_TRUE(read_file(dir.at("dest/" + name)) == list) << name << " is not the week's list";
  EXPECT_TRUE(zip_member(dir.at("dest/NODELIST.ZIP"), name) == list)
      << "the archive does not hold the installed list";
  if (setup.arrives == kHubFullList) {
    const std::string diff = "NODEDIFF." + std::to_string(kWeek);
    ASSERT_THAT(names_in(dir.at("out")), testing::ElementsAre(diff));
    std::string made;
    EXPECT_TRUE(apply_nodediff(week_list(kBefore, setup.big), read_file(dir.at("out/" + diff)),
                               &made) &&
                made == list)
        << "the hub's nodediff does not make the installed list of the one before";
  }
  for (const char *where : {"temp", "dest", "out"})
    EXPECT_THAT(work_files(dir.at(where)), IsEmpty()) << "in " << where;
}

class CrashTable : public testing::TestWithParam<std::tuple<CrashSetup, const char *>> {};

TEST_P(CrashTable, TheRunAfterAKillFinishesTheWeekAndEndsAsStated) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const CrashSetup &setup = std::get<0>(GetParam());
  const std::string kind = std::get<1>(GetParam());
  RunSetup before;
  make_dir(before.dir.at("in"));
  make_dir(before.dir.at("out"));
  write_settings(&before, setup);
  write_file(before.dir.at("in/NODELIST." + std::to_string(kBefore)),
             week_list(kBefore, setup.big));
  SpawnEnd first = run_faulty(before.dir.path(), "");
  ASSERT_EQ(0, first.exit_code) << first.output;
  send_week(before, setup);
  const std::string record_before = read_file(before.temp("razozaz.rec"));
  const std::string in_place = "dest/NODELIST." + std::to_string(kWeek);
  int at[3] = {0, 0, 0};
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 1000) << "the run never got through without being killed";
    SCOPED_TRACE("killed at " + kind + " " + std::to_string(n));
    ScratchDir row;
    copy_setup(before.dir.path(), row.path());
    SpawnEnd killed = run_faulty(row.path(), "kill-at=" + kind + ":" + std::to_string(n));
    if (killed.signal == 0) {
      // Fewer operations of the kind than n: the whole run went through.
      EXPECT_EQ(0, killed.exit_code) << killed.output;
      expect_week_whole(row, setup);
      break;
    }
    ASSERT_EQ(kKillSignal, killed.signal) << killed.output;
    EXPECT_THAT(damaged_lists(row.at("dest"), "NODELIST", false), IsEmpty());
    EXPECT_THAT(damaged_lists(row.at("temp"), "NODELIST", false), IsEmpty());
    KillPoint point = read_file(row.at("temp/razozaz.rec")) != record_before ? kRecorded
                      : file_exists(row.at(in_place))                      ? kListInPlace
                                                                           : kBeforeList;
    ++at[point];
    SpawnEnd next = run_faulty(row.path(), "");
    EXPECT_EQ(point == kRecorded ? 8 : 0, next.exit_code) << "point " << point << "\n"
                                                          << next.output;
    const std::string finishing = "■ " + in_place +
                                  " was put in place by a run that did not finish; this run "
                                  "finishes it.\n";
    if (point == kListInPlace)
      EXPECT_THAT(next.output, HasSubstr(finishing));
    else
      EXPECT_THAT(next.output, Not(HasSubstr("did not finish")));
    // The list before, cleared by the killed run, is out of date, not lost.
    EXPECT_THAT(next.output, Not(HasSubstr("■ The installed list")));
    expect_week_whole(row, setup);
    SpawnEnd after = run_faulty(row.path(), "");
    EXPECT_EQ(8, after.exit_code) << after.output;
    EXPECT_THAT(after.output, AllOf(Not(HasSubstr("packed again")), Not(HasSubstr("made again"))))
        << "the run that finished left the record at odds with the disk";
  }
  std::string counts = std::string(setup.name) + " " + kind + ": " +
                       std::to_string(at[0] + at[1] + at[2]) + " kills, " +
                       std::to_string(at[kBeforeList]) + " before the list was in place, " +
                       std::to_string(at[kListInPlace]) + " after it, " +
                       std::to_string(at[kRecorded]) + " after the record";
  RecordProperty("counts", counts);
  printf("%s\n", counts.c_str());
}

// The list of the week of a setup without a nodediff is a copy, never
// made by an application: no space is reserved or given back there, and
// those rows end at their first N.
const CrashSetup kSetups[] = {
    {"nodediff_packed_and_moved", kNodediffPacked, true},
    {"zipped_full_list", kZippedFullList, false},
    {"hub_making_nodediffs", kHubFullList, false},
};

// Under an emulator (wine, qemu) a run costs ten times as much: there the
// table takes the renames, which put each output in place, and the
// deletes, which clear the work, and leaves the rest to the native build.
const char *const kEmulatedKinds[] = {"rename", "delete"};

INSTANTIATE_TEST_SUITE_P(
    Setups, CrashTable,
    testing::Combine(testing::ValuesIn(kSetups),
                     RAZOZAZ_EMULATED ? testing::ValuesIn(kEmulatedKinds) : testing::ValuesIn(kKinds)),
    [](const testing::TestParamInfo<std::tuple<CrashSetup, const char *>> &i) {
      return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param);
    });

}  // namespace
