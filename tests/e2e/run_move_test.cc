// Whole runs with the move stage: the new list leaves the temp directory
// only once a complete copy is at the destination.
#include <gtest/gtest.h>


#include <algorithm>

#include "archive_test_support.h"
#include "case_name.h"
#include "run_fixture.h"

namespace {

struct MoveCase {
  const char *name;
  std::map<std::string, std::string> settings;
  const char *present;     // a file already at dest/, or ""
  bool present_read_only;  // that file has no write bits
  const char *moved_to;    // where the new list must be, under the scratch dir
  bool stays;              // the new list is still in temp/
  const char *failure;     // the start of the line that tells why nothing moved, or ""
};

void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }

class RunMove : public testing::TestWithParam<MoveCase> {};

// One application makes temp/NODELIST.133 (the list it was applied to is
// deleted), then the move stage runs.
TEST_P(RunMove, MovesOnlyByACompleteCopy) {
  const MoveCase &c = GetParam();
  RunSetup s;
  std::map<std::string, std::string> settings = c.settings;
  settings["MoveNNL"] = "1";
  settings["DeleteOldNodeList"] = "1";
  s.write_ini(settings);
  // The destination directory exists, however long its name.
  if (settings.count("MoveTo") && settings["MoveTo"].rfind("dest/", 0) == 0)
    make_dir(s.dir.at(settings["MoveTo"]));
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  const std::string old_text = "the list of last week\r\n";
  std::string present = s.dir.at(std::string("dest/") + c.present);
  if (c.present[0]) {
    write_file(present, old_text);
    if (c.present_read_only) change_mode(present, 0444);
  }
  RunResult r = s.run();
  // A list made but left in the temp directory is no new list in place.
  EXPECT_EQ(c.failure[0] ? 9 : 0, r.exit_code);
  std::string prefix = banner_text() + applied("temp/NODEDIFF.133", "temp/NODELIST.126") +
                       "■ Moving nodelist...";
  EXPECT_EQ(prefix, r.output.substr(0, prefix.size()));
  std::string tail = r.output.substr(std::min(prefix.size(), r.output.size()));
  // The run's last line says what is installed now.
  const std::string none = "\ndone.\n■ No list is installed yet.\n";
  const std::string made = ", day 133 of 1996, CRC " + header_crc(list_of(133, 1996)) + ".\n";
  if (c.failure[0]) {
    EXPECT_EQ(0u, tail.find(std::string("\n") + c.failure)) << tail;
    EXPECT_EQ(none, tail.substr(tail.size() - std::min(tail.size(), none.size()))) << tail;
  } else {
    EXPECT_EQ(0u, tail.find("done.\n■ Installed ")) << tail;
    EXPECT_EQ(made, tail.substr(tail.size() - std::min(tail.size(), made.size()))) << tail;
  }
  if (c.moved_to[0]) {
    EXPECT_EQ(list_of(133, 1996), read_file(s.dir.at(c.moved_to)));
  }
  if (c.stays) {
    EXPECT_EQ(list_of(133, 1996), read_file(s.temp("NODELIST.133")));
  } else {
    EXPECT_FALSE(file_exists(s.temp("NODELIST.133")));
  }
  if (c.present[0] && std::string("dest/") + c.present != c.moved_to) {
    EXPECT_EQ(old_text, read_file(present));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunMove,
    testing::Values(
        MoveCase{"keeps_its_name", {}, "", false, "dest/NODELIST.133", false, ""},
        MoveCase{"renamed", {{"RenameWithMove", "1"}}, "", false, "dest/NODELIST.TXT",
                 false, ""},
        MoveCase{"present_kept", {}, "NODELIST.133", false, "", true,
                 "■ dest/NODELIST.133 exists and OverwriteExisting is not 1"},
        MoveCase{"present_replaced", {{"OverwriteExisting", "1"}}, "NODELIST.133", false,
                 "dest/NODELIST.133", false, ""},
        MoveCase{"renamed_present_replaced",
                 {{"OverwriteExisting", "1"}, {"RenameWithMove", "1"}}, "NODELIST.TXT",
                 false, "dest/NODELIST.TXT", false, ""},
        MoveCase{"renamed_present_kept", {{"RenameWithMove", "1"}}, "NODELIST.TXT", false,
                 "", true, "■ dest/NODELIST.TXT exists and OverwriteExisting is not 1"},
        // A failed copy leaves the list where it is and the destination as it was.
        MoveCase{"read_only_destination",
                 {{"OverwriteExisting", "1"}, {"SharedFileTimeOut", "1"}}, "NODELIST.133",
                 true, "", true,
                 "■ Waiting up to 1 seconds for dest/NODELIST.133, which another program "
                 "holds...\n■ Could not copy temp/NODELIST.133 to dest/NODELIST.133, the list "
                 "stays where it is!\n    Reason: Permission denied.\n"},
        MoveCase{"destination_too_long", {{"MoveTo", "dest/" + std::string(245, 'm') + "/"}},
                 "", false, "", true, "■ Name too long for a path"},
        // A destination that is the list itself: nothing to copy, nothing to delete.
        MoveCase{"destination_is_the_list",
                 {{"MoveTo", "temp/"}, {"OverwriteExisting", "1"}}, "", false,
                 "temp/NODELIST.133", true, ""},
        // The same directory by another path: the same file all the same.
        MoveCase{"destination_is_the_list_by_another_path",
                 {{"MoveTo", "./temp/"}, {"OverwriteExisting", "1"}}, "", false,
                 "temp/NODELIST.133", true, ""}),
    PrintedCaseName());

TEST(RunMove, AThreeDigitListKeepsItsOwnNameWhenMoved) {
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}});
  write_file(s.temp("NODELIST.008"), list_of(8, 1996));
  // The diff's result fails its CRC, so the list moved is the one it started from.
  std::string damaged = list_of(15, 1996);
  damaged.replace(damaged.find("Lamplighter"), 11, "Lampwrecker");
  write_file(s.temp("NODEDIFF.015"), make_nodediff(list_of(8, 1996), damaged));
  RunResult r = s.run();
  EXPECT_EQ(6, r.exit_code);
  EXPECT_EQ(list_of(8, 1996), read_file(s.dir.at("dest/NODELIST.008")));
  EXPECT_FALSE(file_exists(s.temp("NODELIST.008")));
}

// A destination directory that does not exist stops the run before any
// file is touched.
TEST(RunMove, MissingDestinationDirectoryStopsTheRun) {
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}, {"MoveTo", "nowhere/"}});
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  RunResult r = s.run();
  EXPECT_EQ(7, r.exit_code);
  EXPECT_EQ(banner_text() +
                "■ Setting MoveTo names the directory nowhere/, which does not exist.\n"
                "■ The settings in razozaz.ini cannot be used; razozaz --check shows them "
                "all.\n",
            r.output);
  EXPECT_EQ((std::vector<std::string>{"NODEDIFF.133", "NODELIST.126"}), names_in(s.temp("")));
}

// The list the chain makes is the one installed, whatever its base name.
TEST(RunMove, ListMadeUnderAnotherBaseNameIsTheOneMoved) {
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}, {"DeleteOldNodeList", "1"}, {"NewNodeListName", "NEWLIST"}});
  write_file(s.temp("NODELIST.126"), list_of(126, 1996));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.133", "temp/NODELIST.126") +
                "■ Moving nodelist...done.\n" + installed_line("dest/NEWLIST.133", 133, 1996),
            r.output);
  EXPECT_EQ(list_of(133, 1996), read_file(s.dir.at("dest/NEWLIST.133")));
  EXPECT_FALSE(file_exists(s.temp("NEWLIST.133")));
}

// A list renamed at MoveTo is the installed list the next week, and the
// next nodediff is applied to it.
TEST(RunMove, ARenamedListIsInstalledAndTakesTheNextNodediff) {
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}, {"RenameWithMove", "1"}, {"NewName", "FIDONET.NDL"},
               {"OverwriteExisting", "1"}, {"DeleteOldNodeList", "1"}, {"DeleteNodeDiffs", "1"}});
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  RunResult first = s.run();
  EXPECT_EQ(0, first.exit_code) << first.output;
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/FIDONET.NDL")));
  write_file(s.temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
  RunResult second = s.run();
  EXPECT_EQ(0, second.exit_code) << second.output;
  EXPECT_NE(std::string::npos, second.output.find("■ Appling temp/NODEDIFF.133 to "))
      << second.output;
  EXPECT_EQ(list_of(133, 1996), read_file(s.dir.at("dest/FIDONET.NDL")));
  EXPECT_EQ(std::vector<std::string>{"FIDONET.NDL"}, names_in(s.dir.at("dest")));
  EXPECT_EQ((std::vector<std::string>{"razozaz.lck", "razozaz.rec"}), names_in(s.temp("")));
}

}  // namespace
