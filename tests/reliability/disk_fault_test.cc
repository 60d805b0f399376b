// Whole runs of the utility meeting a failing disk: for each fault, the
// exit code and status line, and on disk no lost list, no half-written
// file under a day-numbered or destination name, and the INI file intact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "list_check.h"
#include "program_spawn.h"
#include "run_fixture.h"
#include "setup_lock.h"

namespace {

// What a file must hold after the run.
enum Holds { kAbsent, kList126, kList133 };

struct Expect {
  const char *path;  // under the scratch directory
  Holds holds;
};

struct FaultCase {
  const char *name;
  std::string fault;
  std::map<std::string, std::string> settings;
  bool dest_present;  // dest/NODELIST.133 holds last week's list beforehand
  int exit_code;
  const char *line;   // a status line the run must print
  std::vector<Expect> files;
  bool no_temp_list = false;  // the temp directory holds no copy of the installed list
};

// The bytes of the list a Holds names.
std::string bytes_of(Holds h) { return h == kList126 ? list_of(126, 1996) : list_of(133, 1996); }

// Bytes the application writes for the new list: enough for it to finish,
// so that the fault meets the copy of the move stage.
long long new_list_bytes() { return static_cast<long long>(list_of(133, 1996).size()); }

std::vector<FaultCase> cases() {
  const std::string full_after_list =
      "write-fail-after=" + std::to_string(kPlatLockTextSize + new_list_bytes() + 40);
  const std::map<std::string, std::string> move = {{"MoveNNL", "1"}};
  return {
      // A full disk at each stage says so, and what it tells the operator
      // to do fits: the temp directory (4) or the destination (9) lacks
      // room; no list is missing.
      // The installed list is read where it lies: the temp directory that
      // cannot take the new list is what the message names.
      {"full_disk_applying_to_the_installed_list",
       "write-fail-after=" + std::to_string(kPlatLockTextSize + 10),
       {{"MoveNNL", "1"}, {"OverwriteExisting", "1"}, {"DeleteOldNodeList", "1"}}, true, 4,
       "■ Appling temp/NODEDIFF.133 to dest/NODELIST.133: 100%\n"
       "■ Could not open temp file!\n    Reason: No space left on device.\n",
       {{"temp/NODELIST.126", kAbsent}, {"temp/NODELIST.133", kAbsent},
        {"dest/NODELIST.133", kList126}},
       true},
      {"full_disk_in_the_application", "write-fail-after=100", move, false, 4,
       "■ Could not open temp file!\n    Reason: No space left on device.\n",
       {{"temp/NODELIST.126", kList126}, {"temp/NODELIST.133", kAbsent},
        {"dest/NODELIST.126", kAbsent}}},
      {"full_disk_in_the_move", full_after_list, move, false, 9,
       "■ Could not copy temp/NODELIST.133 to dest/NODELIST.133, the list stays where it is!\n"
       "    Reason: No space left on device.\n",
       {{"temp/NODELIST.133", kList133}, {"dest/NODELIST.133", kAbsent}}},
      {"full_disk_in_the_move_over_a_destination", full_after_list,
       {{"MoveNNL", "1"}, {"OverwriteExisting", "1"}}, true, 9,
       "■ Could not copy temp/NODELIST.133 to dest/NODELIST.133, the list stays where it is!\n"
       "    Reason: No space left on device.\n",
       {{"temp/NODELIST.133", kList133}, {"dest/NODELIST.133", kList126}}},
      {"close_fails", "close-fail", move, false, 4, "■ Could not open temp file!\n",
       {{"temp/NODELIST.126", kList126}, {"temp/NODELIST.133", kAbsent},
        {"dest/NODELIST.126", kAbsent}}},
      {"rename_fails", "rename-fail", {{"MoveNNL", "1"}, {"OverwriteExisting", "1"}}, false, 4,
       "■ Could not open temp file!\n",
       {{"temp/NODELIST.126", kList126}, {"temp/NODELIST.133", kAbsent},
        {"dest/NODELIST.133", kAbsent}, {"dest/NODELIST.126", kAbsent}}},
      // A new list that cannot be named leaves the installed list, applied
      // to where it lies, as it was, even with DeleteOldNodeList.
      {"rename_fails_applying_to_the_installed_list", "rename-fail",
       {{"MoveNNL", "1"}, {"OverwriteExisting", "1"}, {"DeleteOldNodeList", "1"}}, true, 4,
       "■ Could not open temp file!\n    Reason: Input/output error.\n",
       {{"temp/NODELIST.126", kAbsent}, {"temp/NODELIST.133", kAbsent},
        {"dest/NODELIST.133", kList126}, {"dest/NODELIST.126", kAbsent}},
       true},
      // The list changes while it is copied into place (another program
      // rewrites it): what reaches the destination is checked as it is
      // copied, and nothing is installed.
      {"list_changed_while_it_is_installed", "change-copies-of=NODELIST.133", move, false, 6,
       "■ The copy of temp/NODELIST.133 to dest/NODELIST.133 does not match its CRC, it is not "
       "installed!\n",
       {{"temp/NODELIST.133", kList133}, {"dest/NODELIST.133", kAbsent}}},
      {"unlink_fails", "unlink-fail",
       {{"MoveNNL", "1"}, {"DeleteOldNodeList", "1"}, {"DeleteNodeDiffs", "1"}}, false, 0,
       "    Complete!\n",
       {{"temp/NODELIST.126", kList126}, {"temp/NODELIST.133", kList133},
        {"dest/NODELIST.133", kList133}}},
      // A file the run cannot delete is named, with the reason.
      {"unlink_fails_says_why", "unlink-fail", move, false, 0,
       "■ Could not delete temp/NODELIST.133 after its copy to dest/NODELIST.133!\n"
       "    Reason: Permission denied.\n",
       {{"temp/NODELIST.133", kList133}, {"dest/NODELIST.133", kList133}}},
      {"diff_cannot_be_opened", "open-fail-after-access=NODEDIFF.133", {}, false, 2,
       "■ Could not access the nodediff temp/NODEDIFF.133!\n    Reason: Permission denied.\n",
       {{"temp/NODELIST.126", kList126}, {"temp/NODELIST.133", kAbsent}}},
      // A list that exists but cannot be opened is reported as such, not
      // as a list without a day number.
      {"list_cannot_be_opened", "open-fail-after-access=NODELIST.126", {}, false, 1,
       "■ Could not access the nodelist temp/NODELIST.126!\n    Reason: Permission denied.\n",
       {{"temp/NODELIST.126", kList126}, {"temp/NODELIST.133", kAbsent}}},
      // The new list is written under a hidden name of the run's own.
      {"temp_file_cannot_be_opened", "open-fail-after-access=temp/.razozaz-*", {}, false, 4,
       "■ Could not open temp file!\n",
       {{"temp/NODELIST.126", kList126}, {"temp/NODELIST.133", kAbsent}}},
      {"copy_cannot_be_opened", "open-fail-after-access=dest/.razozaz-*", move, false, 9,
       "■ Could not copy temp/NODELIST.133 to dest/NODELIST.133",
       {{"temp/NODELIST.133", kList133}, {"dest/NODELIST.133", kAbsent}}},
      // The checked copy is kept on the disk before it is renamed: a sync
      // that fails fails the install and leaves the destination as it was.
      {"checked_copy_sync_fails", "sync-fail=dest/.razozaz-*",
       {{"MoveNNL", "1"}, {"OverwriteExisting", "1"}}, true, 9,
       "■ Could not copy temp/NODELIST.133 to dest/NODELIST.133, the list stays where it is!\n"
       "    Reason: Input/output error.\n",
       {{"temp/NODELIST.133", kList133}, {"dest/NODELIST.133", kList126}}},
      // Each rename that installs a list is followed by a sync of its
      // directory; one that fails is reported, and the code says so.
      {"temp_directory_sync_fails", "dir-sync-fail=temp", {}, false, 4,
       "■ temp/NODELIST.133 is in place, but its directory could not be synced to the disk!\n"
       "    Reason: Input/output error.\n",
       {{"temp/NODELIST.126", kList126}, {"temp/NODELIST.133", kList133}}},
      {"destination_sync_fails", "dir-sync-fail=dest", move, false, 9,
       "■ dest/NODELIST.133 is in place, but its directory could not be synced to the disk!\n"
       "    Reason: Input/output error.\n",
       {{"temp/NODELIST.133", kList133}, {"dest/NODELIST.133", kList133}}},
      {"ini_cannot_be_opened", "open-fail-after-access=razozaz.ini", {}, false, 7,
       "■ INI file not found!.\n", {{"temp/NODELIST.126", kList126}}},
  };
}

// Names a case by its name in test listings.
void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class DiskFault : public testing::TestWithParam<FaultCase> {};

TEST_P(DiskFault, LeavesNoDamageAndSaysWhy) {
  const FaultCase &c = GetParam();
  RunSetup s;
  s.write_ini(c.settings);
  const std::string ini = read_file(s.dir.at("razozaz.ini"));
  if (!c.no_temp_list) write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  if (c.dest_present) write_file(s.dir.at("dest/NODELIST.133"), list_of(126, 1996));

  SpawnEnd end = run_faulty(s.dir.path(), c.fault);
  EXPECT_EQ(c.exit_code, end.exit_code) << end.output;
  if (c.fault.rfind("write-fail-after=", 0) == 0) {
    EXPECT_TRUE(end.exit_code != 0 && end.exit_code != 8) << "a full disk passes for a normal week";
  }
  EXPECT_NE(std::string::npos, end.output.find(c.line)) << end.output;
  for (const Expect &e : c.files) {
    std::string path = s.dir.at(e.path);
    if (e.holds == kAbsent) {
      EXPECT_FALSE(file_exists(path)) << e.path;
    } else {
      ASSERT_TRUE(file_exists(path)) << e.path;
      EXPECT_EQ(bytes_of(e.holds), read_file(path)) << e.path;
    }
  }
  EXPECT_EQ(ini, read_file(s.dir.at("razozaz.ini")));
  EXPECT_EQ(std::vector<std::string>{}, damaged_lists(s.dir.at("temp"), "NODELIST", false));
  // The destination holds nothing but complete lists, not even a copy
  // under a temporary name.
  EXPECT_EQ(std::vector<std::string>{}, damaged_lists(s.dir.at("dest"), "NODELIST", true));
  for (const std::string &name : names_in(s.dir.at("dest")))
    EXPECT_NE('.', name[0]) << "left in dest/: " << name;
}

INSTANTIATE_TEST_SUITE_P(Faults, DiskFault, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<FaultCase> &i) {
                           return std::string(i.param.name);
                         });

// A full disk in the second application of a chain keeps the first week's
// list, complete, and names no list for the second.
TEST(DiskFaultChain, FullDiskInTheSecondWeekKeepsTheFirst) {
  RunSetup s;
  s.write_ini();
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  write_file(s.temp("NODEDIFF.140"), diff_of(133, 1996, 140, 1996));
  SpawnEnd end = run_faulty(s.dir.path(), "write-fail-after=" +
                                                std::to_string(kPlatLockTextSize + new_list_bytes() + 10));
  EXPECT_EQ(4, end.exit_code) << end.output;
  EXPECT_NE(std::string::npos, end.output.find("    Reason: No space left on device.\n"))
      << end.output;
  EXPECT_EQ(list_of(133, 1996), read_file(s.temp("NODELIST.133")));
  EXPECT_FALSE(file_exists(s.temp("NODELIST.140")));
  EXPECT_EQ(std::vector<std::string>{}, damaged_lists(s.dir.at("temp"), "NODELIST", false));
}

// The week is surveyed once: a nodediff that another program holds is
// waited for once, not once per stage, and the run says it cannot be read.
TEST(HeldFile, ANodediffHeldByAnotherProgramIsWaitedForOnce) {
  RunSetup s;
  s.write_ini({{"SharedFileTimeOut", "1"}});
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  SpawnEnd end = run_faulty(s.dir.path(), "held=NODEDIFF.133");
  EXPECT_EQ(2, end.exit_code) << end.output;
  const std::string wait = "■ Waiting up to 1 seconds for temp/NODEDIFF.133";
  size_t first = end.output.find(wait);
  ASSERT_NE(std::string::npos, first) << end.output;
  EXPECT_EQ(std::string::npos, end.output.find(wait, first + 1)) << end.output;
  EXPECT_NE(std::string::npos, end.output.find("■ Could not access the nodediff temp/NODEDIFF.133!\n"))
      << end.output;
  EXPECT_EQ(list_of(126, 1996), read_file(s.temp("NODELIST.126")));
}

// A full disk at the copy of an incoming file into the temp directory
// says why, and the run ends with 4, as for any file the temp directory
// cannot take.
TEST(DiskFaultIncoming, FullDiskAtTheCopyIntoTheTempDirectory) {
  RunSetup s;
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}});
  make_dir(s.dir.at("in"));
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.dir.at("in/NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  SpawnEnd end = run_faulty(s.dir.path(), "write-fail-after=" + std::to_string(kPlatLockTextSize + 10));
  EXPECT_EQ(4, end.exit_code) << end.output;
  EXPECT_NE(std::string::npos,
            end.output.find("■ Could not copy in/NODEDIFF.133 to temp/NODEDIFF.133!\n"
                            "    Reason: No space left on device.\n"))
      << end.output;
  EXPECT_FALSE(file_exists(s.temp("NODEDIFF.133")));
  EXPECT_FALSE(file_exists(s.temp("NODELIST.133")));
  EXPECT_EQ(diff_of(126, 1996, 133, 1996), read_file(s.dir.at("in/NODEDIFF.133")));
}

// With packing on, the new archive replaces the old one only once it is
// on the disk and the list is in place: a sync of the archive that fails,
// a move that fails, or a sync of the archive's directory that fails, is
// reported, and the first two leave the old archive.
struct ArchiveFaultCase {
  const char *name;
  std::string fault;
  int exit_code;
  const char *line;
  bool archive_replaced;
};

// Names a case by its name in test listings.
void PrintTo(const ArchiveFaultCase &c, std::ostream *os) { *os << c.name; }

class ArchiveFault : public testing::TestWithParam<ArchiveFaultCase> {};

TEST_P(ArchiveFault, TheArchiveAndTheInstalledListAgree) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const ArchiveFaultCase &c = GetParam();
  RunSetup s;
  s.write_ini({{"ArchiveNewNodeList", "1"}, {"NewNodeListArchiveName", "arc/NODELIST.ZIP"},
               {"MoveNNL", "1"}, {"OverwriteExisting", "1"}});
  write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) + example_archivers());
  make_dir(s.dir.at("arc"));
  make_dir(s.dir.at("old"));
  write_file(s.dir.at("old/NODELIST.126"), list_of(126, 1996));
  pack_file(kZip, s.dir.at("arc/NODELIST.ZIP"), s.dir.at("old/NODELIST.126"));
  const std::string old_archive = read_file(s.dir.at("arc/NODELIST.ZIP"));
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));

  SpawnEnd end = run_faulty(s.dir.path(), c.fault);
  EXPECT_EQ(c.exit_code, end.exit_code) << end.output;
  EXPECT_NE(std::string::npos, end.output.find(c.line)) << end.output;
  if (c.archive_replaced) {
    EXPECT_EQ(list_of(133, 1996), zip_member(s.dir.at("arc/NODELIST.ZIP"), "NODELIST.133"));
    EXPECT_EQ(list_of(133, 1996), read_file(s.dir.at("dest/NODELIST.133")));
  } else {
    EXPECT_EQ(old_archive, read_file(s.dir.at("arc/NODELIST.ZIP")));
    EXPECT_FALSE(file_exists(s.dir.at("dest/NODELIST.133")));
    EXPECT_EQ(list_of(133, 1996), read_file(s.temp("NODELIST.133")));
  }
  for (const std::string &name : names_in(s.dir.at("arc")))
    EXPECT_EQ("NODELIST.ZIP", name) << "left beside the archive";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ArchiveFault,
    testing::Values(
        ArchiveFaultCase{"full_disk_in_the_move",
                         "write-fail-after=" +
                             std::to_string(kPlatLockTextSize + new_list_bytes() + 40),
                         9,
                         "■ Could not copy temp/NODELIST.133 to dest/NODELIST.133, the list stays "
                         "where it is!\n    Reason: No space left on device.\n",
                         false},
        // The archiver closed the archive without a sync: it is synced
        // where it was made, before the list moves and its name replaces
        // the old archive's.
        ArchiveFaultCase{"archive_sync_fails", "sync-fail=NODELIST.ZIP", 9,
                         "■ The new archive could not be synced to the disk and does not replace "
                         "arc/NODELIST.ZIP; the list is not packed!\n"
                         "    Reason: Input/output error.\n",
                         false},
        ArchiveFaultCase{"archive_directory_sync_fails", "dir-sync-fail=arc", 9,
                         "■ arc/NODELIST.ZIP is in place, but its directory could not be synced "
                         "to the disk!\n    Reason: Input/output error.\n",
                         true}),
    [](const testing::TestParamInfo<ArchiveFaultCase> &i) { return std::string(i.param.name); });

// A record whose new text the disk does not keep is not put in place: the
// old record stays, byte for byte, no work file is left beside it, and the
// quiet week that could not be recorded ends 4.
TEST(DiskFaultRecord, ARecordWhoseSyncFailsLeavesTheOldOne) {
  RunSetup s;
  s.write_ini();
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  SpawnEnd week = run_faulty(s.dir.path(), "");
  ASSERT_EQ(0, week.exit_code) << week.output;
  const std::string record = read_file(s.temp("razozaz.rec"));
  SpawnEnd quiet = run_faulty(s.dir.path(), "sync-fail=temp/.razozaz-*");
  EXPECT_EQ(4, quiet.exit_code) << quiet.output;
  EXPECT_THAT(quiet.output,
              testing::HasSubstr("■ Could not write the record temp/razozaz.rec; the next run "
                                 "decides without it!\n    Reason: Input/output error.\n"));
  EXPECT_EQ(record, read_file(s.temp("razozaz.rec")));
  EXPECT_THAT(names_in(s.temp("")),
              testing::ElementsAre("NODEDIFF.133", "NODELIST.126", "NODELIST.133", kPlatLockName,
                                   "razozaz.rec"));
}

// The syncs of a week that makes its list in the temp directory: where
// its inputs stay, the one sync of that directory after the record's
// rename keeps the list's rename too, after the record's own sync; where
// the old list is deleted, the list and its directory are synced before
// it goes.
struct SyncRow {
  const char *name;
  std::map<std::string, std::string> settings;
  int syncs;            // the syncs of the week
  int old_list_kept_at;  // a kill at this sync still finds the old list (0: no such sync)
};

void PrintTo(const SyncRow &r, std::ostream *os) { *os << r.name; }

class WeekSyncs : public testing::TestWithParam<SyncRow> {};

TEST_P(WeekSyncs, OneSyncOfTheTempDirectoryServesTheListAndTheRecord) {
  const SyncRow &r = GetParam();
  RunSetup s;
  s.write_ini(r.settings);
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  ScratchDir before;
  for (const char *name : {"NODELIST.126", "NODEDIFF.133"})
    write_file(before.at(name), read_file(s.temp(name)));
  int n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 10) << "the run never got through";
    SpawnEnd end = run_faulty(s.dir.path(), "kill-at=sync:" + std::to_string(n));
    if (end.signal == 0) {
      EXPECT_EQ(0, end.exit_code) << end.output;
      break;
    }
    if (n == r.old_list_kept_at) {
      EXPECT_TRUE(file_exists(s.temp("NODELIST.126"))) << "deleted before the list was synced";
    }
    // The next try starts from the week as it came.
    for (const std::string &name : names_in(s.temp(""))) std::remove(s.temp(name).c_str());
    for (const char *name : {"NODELIST.126", "NODEDIFF.133"})
      write_file(s.temp(name), read_file(before.at(name)));
  }
  EXPECT_EQ(r.syncs, n - 1);
  EXPECT_EQ(list_of(133, 1996), read_file(s.temp("NODELIST.133")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WeekSyncs,
    testing::Values(SyncRow{"inputs_stay", {}, 2, 0},
                    SyncRow{"old_list_deleted", {{"DeleteOldNodeList", "1"}}, 4, 2}),
    [](const testing::TestParamInfo<SyncRow> &i) { return std::string(i.param.name); });

// A power cut before that one sync may keep the list's rename, the
// record's, both or neither. Whichever it lost, the next run ends 0 with
// the week's list in place (made again from the inputs, which stay until
// the list is on the disk, or finished as a run that stopped), and the
// run after it finds nothing to do.
TEST(WeekSyncs, EveryRenameAPowerCutMayLoseIsMadeGoodByTheNextRun) {
  struct Lost {
    const char *name;
    bool list;
    bool record;
    const char *line;
  } const rows[] = {
      {"list", true, false, "NODELIST.133 is gone; a list at hand takes its place if one can!\n"},
      {"record", false, true, "■ temp/NODELIST.133 was put in place by a run that did not finish; "
                              "this run finishes it.\n"},
      {"both", true, true, "■ Installed temp/NODELIST.133, day 133 of 1996"},
  };
  for (const Lost &r : rows) {
    SCOPED_TRACE(r.name);
    RunSetup s;
    s.write_ini();
    write_file(s.temp("NODELIST.126"), list_of(126, 1996));
    ASSERT_EQ(8, run_faulty(s.dir.path(), "").exit_code);
    const std::string record_before = read_file(s.temp("razozaz.rec"));
    write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
    ASSERT_EQ(0, run_faulty(s.dir.path(), "").exit_code);
    if (r.list) {
      ASSERT_EQ(0, std::remove(s.temp("NODELIST.133").c_str()));
    }
    if (r.record) write_file(s.temp("razozaz.rec"), record_before);
    SpawnEnd next = run_faulty(s.dir.path(), "");
    EXPECT_EQ(0, next.exit_code) << next.output;
    EXPECT_THAT(next.output, testing::HasSubstr(r.line));
    EXPECT_EQ(list_of(133, 1996), read_file(s.temp("NODELIST.133")));
    SpawnEnd after = run_faulty(s.dir.path(), "");
    EXPECT_EQ(8, after.exit_code) << after.output;
  }
}

// --make-diff keeps its nodediff on the disk before it names it, and its
// directory after: a sync of the work file that fails leaves the DIFF
// that was there and no work file; one of the directory says the nodediff
// is in place but may not survive a power cut.
struct MakeDiffFaultCase {
  const char *name;
  std::string fault;
  const char *line;
  bool diff_replaced;
};

void PrintTo(const MakeDiffFaultCase &c, std::ostream *os) { *os << c.name; }

class MakeDiffFault : public testing::TestWithParam<MakeDiffFaultCase> {};

TEST_P(MakeDiffFault, AFailedSyncIsAFailure) {
  const MakeDiffFaultCase &c = GetParam();
  RunSetup s;
  make_dir(s.dir.at("out"));
  write_file(s.dir.at("OLD"), list_of(126, 1996));
  write_file(s.dir.at("NEW"), list_of(133, 1996));
  write_file(s.dir.at("out/DIFF"), "last week's\r\n");
  ASSERT_EQ(0, s.run({"--make-diff", "OLD", "NEW", "MADE"}).exit_code);
  const std::string made = read_file(s.dir.at("MADE"));

  SpawnEnd end =
      run_faulty(s.dir.path(), c.fault, {"--force", "--make-diff", "OLD", "NEW", "out/DIFF"});
  EXPECT_EQ(4, end.exit_code) << end.output;
  EXPECT_NE(std::string::npos, end.output.find(c.line)) << end.output;
  EXPECT_EQ(c.diff_replaced ? made : "last week's\r\n", read_file(s.dir.at("out/DIFF")));
  EXPECT_EQ(std::vector<std::string>{"DIFF"}, names_in(s.dir.at("out")));
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("OLD")));
  EXPECT_EQ(list_of(133, 1996), read_file(s.dir.at("NEW")));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MakeDiffFault,
    testing::Values(
        MakeDiffFaultCase{"work_file_sync_fails", "sync-fail=out/.razozaz-*",
                          "■ Could not write the nodediff out/DIFF!\n"
                          "    Reason: Input/output error.\n",
                          false},
        MakeDiffFaultCase{"directory_sync_fails", "dir-sync-fail=out",
                          "■ out/DIFF is in place, but its directory could not be synced to the "
                          "disk!\n    Reason: Input/output error.\n",
                          true}),
    [](const testing::TestParamInfo<MakeDiffFaultCase> &i) { return std::string(i.param.name); });

// A mistyped fault stops the binary rather than running without one.
TEST(DiskFaultBinary, RefusesAnUnknownFault) {
  RunSetup s;
  s.write_ini();
  SpawnEnd end = run_faulty(s.dir.path(), "write-fail-sometimes");
  EXPECT_EQ(125, end.exit_code);
  EXPECT_NE(std::string::npos, end.output.find("unknown fault")) << end.output;
}

}  // namespace
