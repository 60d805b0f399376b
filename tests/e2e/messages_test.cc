// What a run says when something goes wrong: each status line on a line
// of its own, naming the file it is about and the system's reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "hostile_zip.h"
#include "run_fixture.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// The week's list made by a nodediff, its header without "Day number".
std::string list_without_day_number() {
  std::string list = list_of(126, 1996);
  list.replace(list.find("Day number"), 10, "Day nummer");
  return list;
}

// "Error in new nodelist." ends no line of its own; what follows it, the
// incoming file to fetch again and the summary, starts a line all the same.
TEST(Messages, TheLinesAfterAnErrorInTheNewListStartTheirOwnLines) {
  const std::string failed =
      "■ Appling temp/NODEDIFF.126 to temp/NODELIST.119: 100%\n"
      "    Checking New Node List...\n"
      "      Error in new nodelist.\n";
  for (bool unpacking : {false, true}) {
    SCOPED_TRACE(unpacking);
    RunSetup s;
    s.write_ini({{"DecompressNodeListsAndDiffs", unpacking ? "1" : "0"}});
    make_dir(s.dir.at("in"));
    write_file(s.temp("NODELIST.119"), list_of(119, 1996));
    std::string diff = make_nodediff(list_of(119, 1996), list_without_day_number());
    write_file(unpacking ? s.dir.at("in/NODEDIFF.126") : s.temp("NODEDIFF.126"), diff);
    RunResult r = s.run();
    EXPECT_EQ(5, r.exit_code);
    EXPECT_EQ(banner_text() +
                  (unpacking ? "■ Extracting Node Lists and Node Diffs...\n"
                               "■ Arrived: in/NODEDIFF.126, a nodediff for the list of day 119 of "
                               "1996.\n" +
                                   failed +
                                   "    It came from in/NODEDIFF.126; fetch that again.\n"
                             : failed) +
                  stays_line("temp/NODELIST.119"),
              r.output);
  }
}

// An archive whose Uncompress command grows past the longest line the
// interpreter here is given once its paths are in is not unpacked: the
// run names it and ends with 10, also beside a list that stays installed.
// Paths of 254 characters reach /bin/sh's 2047 only when they hold many
// quotes, each of which its quoting writes as four characters.
TEST(Messages, AnUnpackingCommandTooLongToRunIsAFailedUnpacking) {
  SKIP_ON_WINDOWS("two paths of 254 characters cannot fill the 8191 of cmd.exe");
  RunSetup s;
  const std::string in = "in" + std::string(235, '\'') + "/";
  const std::string temp = std::string(225, '\'') + "/";
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"PathToDiffs", in}, {"TempDirectory", temp}});
  write_file(s.dir.at("razozaz.ini"),
             read_file(s.dir.at("razozaz.ini")) +
                 "[Archivers]\n1=ZIP\n[ZIP]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\n"
                 "Uncompress=unzip -o -j -qq ^s -d ^d. # " + std::string(220, 'x') + "\n");
  make_dir(s.dir.at("in"));
  make_dir(s.dir.at(in));
  make_dir(s.dir.at(temp));
  write_file(s.dir.at(temp + "NODELIST.119"), list_of(119, 1996));
  write_file(s.dir.at(in + "NODEDIFF.Z26"),
             stored_zip({{"NODEDIFF.126", diff_of(119, 1996, 126, 1996)}}));
  RunResult r = s.run();
  EXPECT_EQ(10, r.exit_code) << r.output;
  EXPECT_THAT(r.output, HasSubstr("■ The Uncompress command of archiver ZIP is longer than 2047 "
                                  "characters; it is not run.\n■ The archiver ZIP was not run "
                                  "unpacking " + in + "NODEDIFF.Z26!\n"));
  EXPECT_THAT(r.output, EndsWith(stays_line(temp + "NODELIST.119")));
  EXPECT_FALSE(file_exists(s.dir.at(temp + "NODEDIFF.126")));
}

// --check says which directory an unset directory setting stands for: the
// settings file's, which is the current one only for a razozaz.ini there.
TEST(Messages, AnUnsetDirectoryIsNamedAsTheRunUsesIt) {
  const std::string ini =
      "[Options]\nTempDirectory=temp/\nNodeListName=NODELIST\nNodeDiffName=NODEDIFF\n"
      "NewNodeListName=NODELIST\n";
  struct Case {
    std::string settings;               // the settings file, in the scratch directory
    std::vector<std::string> args;
    std::string directory;              // what an unset directory is said to be
  } cases[] = {
      {"razozaz.ini", {"--check"}, "the current directory"},
      {"conf/weekly.ini", {"-c", "conf/weekly.ini", "--check"},
       "conf/, the settings file's directory"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.settings);
    ScratchDir dir;
    make_dir(dir.at("temp"));
    make_dir(dir.at("conf"));
    make_dir(dir.at("conf/temp"));
    write_file(dir.at(c.settings), ini);
    RunResult r = run_razozaz(dir.path(), c.args);
    EXPECT_EQ(1, r.exit_code) << "no list is at hand, so the plan ends with 1\n" << r.output;
    for (const char *key : {"PathToDiffs", "PathToLists", "MoveTo"})
      EXPECT_NE(std::string::npos, r.output.find(std::string("    ") + key +
                                                 " is not set; the run uses " + c.directory +
                                                 ".\n"))
          << key << "\n" << r.output;
  }
}

// A quiet week says what it brought in from the incoming directories, and
// that there was nothing to process only when it brought in nothing. The
// files of one run arrive in the order of their times, which a test that
// writes them at once leaves to the system: each "Arrived" line is looked
// for on its own.
TEST(Messages, AQuietWeekSaysWhatItBroughtIn) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> incoming;
    std::vector<std::string> arrived;
    std::string says;
  } cases[] = {
      {{}, {}, "■ No files to Process.\n"},
      {{{"NODELIST.119", list_of(119, 1996)}, {"NODEDIFF.119", diff_of(112, 1996, 119, 1996)}},
       {"■ Arrived: in/NODEDIFF.119, a nodediff for the list of day 112 of 1996.\n",
        "■ Arrived: in/NODELIST.119, the list of day 119 of 1996.\n"},
       "■ Brought in 1 list and 1 nodediff, nothing newer than the installed list.\n"},
      {{{"NODEDIFF.112", diff_of(105, 1996, 112, 1996)},
        {"NODEDIFF.119", diff_of(112, 1996, 119, 1996)}},
       {"■ Arrived: in/NODEDIFF.112, a nodediff for the list of day 105 of 1996.\n",
        "■ Arrived: in/NODEDIFF.119, a nodediff for the list of day 112 of 1996.\n"},
       "■ Brought in 2 nodediffs, nothing newer than the installed list.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.says);
    RunSetup s;
    s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}});
    make_dir(s.dir.at("in"));
    write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
    for (const auto &file : c.incoming) write_file(s.dir.at("in/" + file.first), file.second);
    RunResult r = s.run();
    EXPECT_EQ(8, r.exit_code) << r.output;
    const std::string head = banner_text() + "■ Extracting Node Lists and Node Diffs...\n";
    const std::string tail = c.says + "■ Nothing new; dest/NODELIST.119 stays installed.\n";
    std::string middle;
    for (const std::string &line : c.arrived) {
      EXPECT_NE(std::string::npos, r.output.find(line)) << r.output;
      middle += line;
    }
    EXPECT_EQ(head.size() + middle.size() + tail.size(), r.output.size()) << r.output;
    EXPECT_EQ(0u, r.output.rfind(head, 0)) << r.output;
    EXPECT_EQ(r.output.size() - tail.size(), r.output.rfind(tail)) << r.output;
  }
}

}  // namespace
