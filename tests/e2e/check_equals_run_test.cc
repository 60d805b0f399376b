// --check states the code the run then ends with, in weeks that once
// made them differ or that put an output right: in a setup that a run
// has installed (its record written), that packs with zip and moves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "archive_test_support.h"
#include "case_name.h"
#include "run_fixture.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

using testing::HasSubstr;

struct CheckRow {
  const char *name;
  std::function<void(const RunSetup &)> week;  // what happens before the run
  int exit_code;                               // what --check states and the run ends with
  std::string check_line;                      // a line of the plan
  std::string run_line;                        // a line of the run
  bool lock_of_another_user = false;           // the lock file is given to another user
};

void PrintTo(const CheckRow &c, std::ostream *os) { *os << c.name; }

// The list of day 119 of 1996 as the network issued it again.
std::string reissue_of_119() {
  return make_nodelist(119, 1996, {";S issued again", ",9,Reissued,Marrowick_TW,X,-,300,CM"});
}

// Packs bytes as the member name into a new archive at path.
void zip_into(const RunSetup &s, const std::string &path, const std::string &name,
              const std::string &bytes) {
  std::remove(s.dir.at(path).c_str());
  write_file(s.dir.at(name), bytes);
  pack_file(kZip, s.dir.at(path), s.dir.at(name));
  std::remove(s.dir.at(name).c_str());
}

class CheckEqualsRun : public testing::TestWithParam<CheckRow> {};

TEST_P(CheckEqualsRun, TheStatedCodeIsTheRunsCode) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const CheckRow &c = GetParam();
  if (c.lock_of_another_user) {
    SKIP_ON_WINDOWS("a file takes the rights of its folder, not an owner of its own");
#if !defined(_WIN32)
    if (geteuid() != 0) GTEST_SKIP() << "giving the lock file to another user needs root";
#endif
  }
  RunSetup s;
  make_dir(s.dir.at("in"));
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"ArchiveNewNodeList", "1"},
               {"MoveNNL", "1"}, {"OverwriteExisting", "1"}, {"DeleteNodeDiffs", "1"},
               {"DeleteOldNodeList", "1"}});
  write_file(s.dir.at("razozaz.ini"),
             read_file(s.dir.at("razozaz.ini")) + "[Archivers]\n1=ZIP\n" + example_archivers());
  write_file(s.dir.at("in/NODELIST.119"), list_of(119, 1996));
  ASSERT_EQ(0, s.run().exit_code);
  c.week(s);
#if !defined(_WIN32)
  if (c.lock_of_another_user) {
    ASSERT_EQ(0, chown(s.temp("razozaz.lck").c_str(), 65534, 65534));
  }
#endif
  RunResult check = s.run({"--check"});
  EXPECT_EQ(c.exit_code, check.exit_code) << check.output;
  EXPECT_THAT(check.output, HasSubstr(c.check_line + "\n"));
  EXPECT_THAT(check.output,
              HasSubstr("    The run would end with " + std::to_string(c.exit_code) + ".\n"));
  RunResult run = s.run();
  EXPECT_EQ(c.exit_code, run.exit_code) << run.output;
  EXPECT_THAT(run.output, HasSubstr(c.run_line + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckEqualsRun,
    testing::Values(
        // The week's nodediff cut off half way: read, applied in the
        // scratch directory, and its CRC fails there as in the run.
        CheckRow{"half_written_nodediff",
                 [](const RunSetup &s) {
                   std::string diff = diff_of(119, 1996, 126, 1996);
                   write_file(s.dir.at("in/NODEDIFF.126"), diff.substr(0, diff.size() / 2));
                 },
                 6, "    Nodediff 1: in/NODEDIFF.126, makes the list of day 126 of 1996",
                 "      CRC values don't match, something went wrong!"},
        CheckRow{"lock_file_of_another_user", [](const RunSetup &) {}, 4,
                 "■ The lock file temp/razozaz.lck belongs to another user; remove it. This run "
                 "changed nothing.",
                 "■ The lock file temp/razozaz.lck belongs to another user; remove it. This run "
                 "changed nothing.",
                 true},
        // A nodediff made for a list this node never had, beside the
        // week's own: the new list is installed all the same.
        CheckRow{"stray_nodediff_beside_the_weeks_own",
                 [](const RunSetup &s) {
                   write_file(s.dir.at("in/NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
                   write_file(s.dir.at("in/NODEDIFF.140"), diff_of(133, 1996, 140, 1996));
                 },
                 0,
                 "    Nodediff in/NODEDIFF.140 is made for the list of day 133 of 1996, CRC " +
                     header_crc(list_of(133, 1996)) + ", which is not at hand.",
                 "■ Installed dest/NODELIST.126, day 126 of 1996, CRC " +
                     header_crc(list_of(126, 1996)) + "."},
        CheckRow{"broken_archive",
                 [](const RunSetup &s) {
                   zip_into(s, "in/NODEDIFF.Z26", "NODEDIFF.126", diff_of(119, 1996, 126, 1996));
                   std::string packed = read_file(s.dir.at("in/NODEDIFF.Z26"));
                   write_file(s.dir.at("in/NODEDIFF.Z26"), packed.substr(0, packed.size() / 2));
                 },
                 10, "    in/NODEDIFF.Z26 cannot be unpacked; fetch it again.",
                 "■ Arrived: in/NODEDIFF.Z26, which did not come in."},
        CheckRow{"reissue",
                 [](const RunSetup &s) {
                   write_file(s.dir.at("in/NODELIST.119"), reissue_of_119());
                 },
                 0,
                 "    Re-issued list of the installed day: in/NODELIST.119, day 119 of 1996, CRC "
                 "matches",
                 "■ Re-issued node list dest/NODELIST.119 installed."},
        // Nothing arrives, and the archive holds an older list than the
        // installed one, as a run stopped before its archive left it.
        CheckRow{"quiet_week_with_an_old_archive",
                 [](const RunSetup &s) {
                   zip_into(s, "dest/NODELIST.ZIP", "NODELIST.112", list_of(112, 1996));
                 },
                 8,
                 "    The archive dest/NODELIST.ZIP is not the one made; it would be packed "
                 "again.",
                 "■ The archive dest/NODELIST.ZIP is not the one made; the installed list "
                 "dest/NODELIST.119 is packed again."}),
    PrintedCaseName());

}  // namespace
