// What the run is given in place of its own files: a lock file or a log
// that is a link, a pipe, a device or a directory, and paths written with
// backslashes. Nothing is followed or written through, no run hangs, and
// the run and --check agree on the exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "copy_archiver.h"
#include "run_fixture.h"

namespace {

// Every file below dir with its bytes, links described, not followed.
std::map<std::string, std::string> files_below(const std::string &dir) {
  std::map<std::string, std::string> files;
  for (const auto &e : std::filesystem::recursive_directory_iterator(dir)) {
    std::string name = e.path().string().substr(dir.size());
    files[name] = std::filesystem::is_regular_file(e.symlink_status())
                      ? read_file(e.path().string())
                      : "(not a file)";
  }
  return files;
}

// A setup with the list of day 126 installed in temp/ and the nodediff to
// day 133 beside it, and a directory outside the setup with one file.
struct HostileSetup : RunSetup {
  HostileSetup() {
    write_file(temp("NODELIST.126"), list_of(126, 1996));
    write_file(temp("NODEDIFF.133"), diff_of(126, 1996, 133, 1996));
    write_file(outside.at("file"), "kept\n");
    make_dir(outside.at("dir"));
  }
  ScratchDir outside;
};

// What stands where the lock file or the log goes.
struct Hostile {
  const char *name;
  void (*make)(const HostileSetup &s, const std::string &path);
};

const Hostile kDanglingLink{"dangling_link", [](const HostileSetup &s, const std::string &p) {
                              ASSERT_EQ(0, make_symlink(s.outside.at("made"), p));
                            }};
const Hostile kLinkToAFile{"link_to_a_file_outside", [](const HostileSetup &s, const std::string &p) {
                             ASSERT_EQ(0, make_symlink(s.outside.at("file"), p));
                           }};
const Hostile kLinkToADirectory{"link_to_a_directory",
                                [](const HostileSetup &s, const std::string &p) {
                                  ASSERT_EQ(0, make_symlink(s.outside.at("dir"), p));
                                }};
const Hostile kDirectory{"directory", [](const HostileSetup &, const std::string &p) {
                           ASSERT_EQ(0, make_dir(p));
                         }};
const Hostile kFifo{"fifo", [](const HostileSetup &, const std::string &p) {
                      ASSERT_EQ(0, make_fifo(p));
                    }};

std::string param_name(const testing::TestParamInfo<Hostile> &i) { return i.param.name; }

class HostileLockFile : public testing::TestWithParam<Hostile> {};

// The run refuses the setup with 4 and changes nothing, in or outside it.
TEST_P(HostileLockFile, IsRefusedAndNothingIsWrittenThroughIt) {
  if (std::string(GetParam().name) != kDirectory.name)
    SKIP_ON_WINDOWS("links and pipes are made here with POSIX calls");
  HostileSetup s;
  s.write_ini();
  GetParam().make(s, s.temp("razozaz.lck"));
  const auto outside_before = files_below(s.outside.path());
  RunResult r = s.run();
  EXPECT_EQ(4, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos,
            r.output.find("■ The lock file " + native_path("temp/razozaz.lck") +
                          " is not a plain file (a link, a directory or a device); remove it. "
                          "This run changed nothing.\n"))
      << r.output;
  EXPECT_EQ(outside_before, files_below(s.outside.path()));
  EXPECT_FALSE(file_exists(s.temp("NODELIST.133"))) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileLockFile,
                         testing::Values(kDanglingLink, kLinkToAFile, kLinkToADirectory,
                                         kDirectory, kFifo),
                         param_name);

class HostileLogFile : public testing::TestWithParam<Hostile> {};

// The log is refused with a line, the run goes on to its own end, and
// --check warns of it the same way without counting it a mistake.
TEST_P(HostileLogFile, IsRefusedWithALineAndTheRunGoesOn) {
  if (std::string(GetParam().name) != kDirectory.name)
    SKIP_ON_WINDOWS("links and pipes are made here with POSIX calls");
  HostileSetup s;
  s.write_ini({{"LogFile", "razozaz.log"}});
  GetParam().make(s, s.dir.at("razozaz.log"));
  const auto outside_before = files_below(s.outside.path());
  RunResult check = s.run({"--check"});
  EXPECT_EQ(0, check.exit_code) << check.output;
  EXPECT_NE(std::string::npos,
            check.output.find("■ Setting LogFile names razozaz.log, which is not a plain file (a "
                              "link, a directory, a pipe or a device); the run goes on without a "
                              "log.\n"))
      << check.output;
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos,
            r.output.find("■ The log file razozaz.log is not a plain file (a link, a directory, "
                          "a pipe or a device); the run goes on without it.\n"))
      << r.output;
  EXPECT_EQ(list_of(133, 1996), read_file(s.temp("NODELIST.133")));
  EXPECT_EQ(outside_before, files_below(s.outside.path()));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileLogFile,
                         testing::Values(kDanglingLink, kLinkToAFile, kLinkToADirectory,
                                         kDirectory, kFifo),
                         param_name);

#if !defined(_WIN32)
// A device is no log either: nothing is written to it.
TEST(HostileLogFile, ADeviceIsRefused) {
  HostileSetup s;
  s.write_ini({{"LogFile", "/dev/null"}});
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos,
            r.output.find("■ The log file /dev/null is not a plain file (a link, a directory, a "
                          "pipe or a device); the run goes on without it.\n"))
      << r.output;
}
#endif

// A log in a directory that does not exist is a warning for both: --check
// names it and ends with the run's code, and the run goes on without it.
TEST(HostileLogFile, AMissingDirectoryIsAWarningForTheRunAndForCheck) {
  HostileSetup s;
  s.write_ini({{"LogFile", "nolog/razozaz.log"}});
  RunResult check = s.run({"--check"});
  EXPECT_EQ(0, check.exit_code) << check.output;
  EXPECT_NE(std::string::npos,
            check.output.find("■ Setting LogFile names the directory nolog/, which does not "
                              "exist; the run goes on without a log.\n"))
      << check.output;
  EXPECT_NE(std::string::npos, check.output.find("    The run would end with 0.\n"))
      << check.output;
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("■ Could not open the log file nolog/razozaz.log ("))
      << r.output;
  EXPECT_EQ(list_of(133, 1996), read_file(s.temp("NODELIST.133")));
}

// One path key written with backslashes, as DOS-era and Windows setups
// write them.
struct BackslashCase {
  const char *name;
  std::map<std::string, std::string> settings;
  std::vector<std::string> dirs;  // made before the run
  std::string temp;               // the temp directory as it is on disk
  std::string made;               // a file the run must leave
  std::string holds = "";         // what made holds; empty: the new list; "*": anything
  std::map<std::string, std::string> files = {};  // written before the run
  std::string archivers = "";     // sections added to the settings
};

class BackslashPath : public testing::TestWithParam<BackslashCase> {};

// --check and the run agree on 0; the lock and every file go where the
// path leads, and no name on disk holds a backslash.
TEST_P(BackslashPath, LeadsWhereTheSlashedPathLeads) {
  const BackslashCase &c = GetParam();
  RunSetup s;
  for (const std::string &d : c.dirs) make_dir(s.dir.at(d));
  s.write_ini(c.settings);
  if (!c.archivers.empty())
    write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) + c.archivers);
  for (const auto &f : c.files) write_file(s.dir.at(f.first), f.second);
  write_file(s.dir.at(c.temp + "NODELIST.126"), list_of(126, 1996));
  const std::string diff = diff_of(126, 1996, 133, 1996);
  if (c.settings.count("DecompressNodeListsAndDiffs"))
    write_file(s.dir.at("in/diffs/NODEDIFF.133"), diff);
  else
    write_file(s.dir.at(c.temp + "NODEDIFF.133"), diff);
  RunResult check = s.run({"--check"});
  EXPECT_EQ(0, check.exit_code) << check.output;
  EXPECT_NE(std::string::npos, check.output.find("    The run would end with 0.\n"))
      << check.output;
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_TRUE(file_exists(s.dir.at(c.temp + "razozaz.lck"))) << r.output;
  if (c.holds == "*")
    EXPECT_TRUE(file_exists(s.dir.at(c.made))) << c.made << "\n" << r.output;
  else
    EXPECT_EQ(c.holds.empty() ? list_of(133, 1996) : c.holds, read_file(s.dir.at(c.made)))
        << r.output;
  for (const auto &e : std::filesystem::recursive_directory_iterator(s.dir.path()))
    EXPECT_EQ(std::string::npos, e.path().filename().string().find('\\')) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BackslashPath,
    testing::Values(
        BackslashCase{"temp_directory_without_its_last_separator",
                      {{"TempDirectory", "sub\\tmp"}},
                      {"sub", "sub/tmp"},
                      "sub/tmp/",
                      "sub/tmp/NODELIST.133"},
        BackslashCase{"temp_directory_with_its_last_separator",
                      {{"TempDirectory", "tmp\\"}},
                      {"tmp"},
                      "tmp/",
                      "tmp/NODELIST.133"},
        BackslashCase{"incoming_directories",
                      {{"DecompressNodeListsAndDiffs", "1"},
                       {"PathToDiffs", "in\\diffs"},
                       {"PathToLists", "in\\lists\\"}},
                      {"in", "in/diffs", "in/lists"},
                      "temp/",
                      "temp/NODELIST.133"},
        BackslashCase{"destination",
                      {{"MoveNNL", "1"}, {"MoveTo", "dest\\sub"}},
                      {"dest", "dest/sub"},
                      "temp/",
                      "dest/sub/NODELIST.133"},
        BackslashCase{"log_file",
                      {{"LogFile", "logs\\razozaz.log"}},
                      {"logs"},
                      "temp/",
                      "temp/NODELIST.133"},
        // The packing archiver copies the list: the archive holds it.
        BackslashCase{"archive",
                      {{"ArchiveNewNodeList", "1"},
                       {"NewNodeListArchiveName", "arc\\sub\\NODELIST.ZIP"}},
                      {"arc", "arc/sub"},
                      "temp/",
                      "arc/sub/NODELIST.ZIP",
                      "",
                      {},
                      copy_archiver("67,80,89,33")},
        // The comment is copied over the archive: it holds the comment.
        BackslashCase{"comment_file",
                      {{"ArchiveNewNodeList", "1"},
                       {"NNLCommentFile", "notes\\comment.txt"}},
                      {"notes"},
                      "temp/",
                      "dest/NODELIST.ZIP",
                      "Tidewater Net, zone 9\r\n",
                      {{"notes/comment.txt", "Tidewater Net, zone 9\r\n"}},
                      copy_archiver("67,80,89,33") + "Comment=" + copy_command() + "\n"},
        BackslashCase{"nodediffs_made",
                      {{"MakeNodeDiffTo", "hub\\out"}},
                      {"hub", "hub/out"},
                      "temp/",
                      "hub/out/NODEDIFF.133",
                      "*"}),
    [](const testing::TestParamInfo<BackslashCase> &i) { return std::string(i.param.name); });

}  // namespace
