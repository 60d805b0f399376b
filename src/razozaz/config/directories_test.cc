/*
 * Runs check_directories and check_log_file against real scratch directories and compares the
 * exact lines they print. Each test fills a zeroed ConfigInfo by hand, so no settings file or INI
 * store is involved. Output is captured from stdout, while the verdict comes from the problem
 * count in the report.
 */
#include "directories.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "captured_stdout.h"
#include "scratch.h"
#include "text.h"

namespace {

// Sets a text member.
void set(char *member, const std::string &value) {
  // ASSERT_TRUE leaves only this helper when the value does not fit; the calling test is marked
  // failed but runs on.
  ASSERT_TRUE(copy_text(member, kTextSize, value.c_str()));
}

// Tells whether check_directories finds every directory the run needs
// usable, printing its line for each that is not.
bool directories_usable(const ConfigInfo &info) {
  CheckReport report = {0, false};
  check_directories(info, &report);
  return report.problems == 0;
}

// A run needs the directories of the stages it has on, each named once
// in the line --check prints; the log's directory is none of them.
TEST(DirectoriesUsable, NamesEachMissingDirectoryTheRunNeeds) {
  ScratchDir dir;
  make_dir(dir.at("temp"));
  // Zeroing matters: flags at 0 and empty texts keep the optional stages off until the test turns
  // them on.
  ConfigInfo c{};
  set(c.TempDirectory, dir.at("temp/"));
  set(c.PathToLists, dir.at("in/"));
  set(c.PathToDiffs, dir.at("in/"));
  set(c.MoveTo, dir.at("dest/"));
  set(c.NewNodeListArchiveName, dir.at("packed/NODELIST.ZIP"));
  set(c.LogFile, dir.at("nolog/razozaz.log"));
  {
    CapturedStdout out;
    EXPECT_TRUE(directories_usable(c)) << "no stage but the chain is on";
    EXPECT_EQ("", out.text());
  }
  // Three stages hang on flags; the hub's has none, and a non-empty MakeNodeDiffTo alone turns it
  // on.
  c.DecompressNodeListsAndDiffs = 1;
  c.MoveNNL = 1;
  c.ArchiveNewNodeList = 1;
  set(c.MakeNodeDiffTo, dir.at("hub"));
  CapturedStdout out;
  EXPECT_FALSE(directories_usable(c));
  // The lines come in the order of the checks in check_directories. Both keys naming in/ get a
  // line, as each key is checked by itself, and packed/NODELIST.ZIP is cut to packed/ before the
  // check.
  EXPECT_EQ("■ Setting PathToLists names the directory " + dir.at("in/") +
                ", which does not exist.\n"
                "■ Setting PathToDiffs names the directory " + dir.at("in/") +
                ", which does not exist.\n"
                "■ Setting MoveTo names the directory " + dir.at("dest/") +
                ", which does not exist.\n"
                "■ Setting NewNodeListArchiveName names the directory " + dir.at("packed/") +
                ", which does not exist.\n"
                "■ Setting MakeNodeDiffTo names the directory " + dir.at("hub") +
                ", which does not exist.\n",
            out.text());
}

TEST(DirectoriesUsable, AMissingTempDirectoryStopsARunAndEveryOneThereDoesNot) {
  ScratchDir dir;
  ConfigInfo c{};
  set(c.TempDirectory, dir.at("temp/"));
  {
    CapturedStdout out;
    EXPECT_FALSE(directories_usable(c));
    EXPECT_EQ("■ Setting TempDirectory names the directory " + dir.at("temp/") +
                  ", which does not exist.\n",
              out.text());
  }
  // The same record now passes, since the disk is asked anew on each call.
  make_dir(dir.at("temp"));
  CapturedStdout out;
  EXPECT_TRUE(directories_usable(c));
  EXPECT_EQ("", out.text());
}

TEST(CheckLogFile, WarnsOfALogTheRunCannotOpenAndCountsNoProblem) {
  ScratchDir dir;
  ConfigInfo c{};
  make_dir(dir.at("a_directory"));
  // The first two stay silent: an empty LogFile returns at once, and a log not yet created in a
  // writable directory is fine.
  for (const std::string &log : {std::string(), dir.at("razozaz.log"), dir.at("nolog/r.log"),
                                 dir.at("a_directory")}) {
    SCOPED_TRACE(log);
    set(c.LogFile, log);
    CheckReport report = {0, false};
    CapturedStdout out;
    check_log_file(c, &report);
    EXPECT_EQ(0, report.problems);
    std::string said;
    if (log.find("nolog") != std::string::npos)
      said = "■ Setting LogFile names the directory " + dir.at("nolog/") +
             ", which does not exist; the run goes on without a log.\n";
    if (log.find("a_directory") != std::string::npos)
      said = "■ Setting LogFile names " + log +
             ", which is not a plain file (a link, a directory, a pipe or a device); the run "
             "goes on without a log.\n";
    EXPECT_EQ(said, out.text());
  }
}

}  // namespace
