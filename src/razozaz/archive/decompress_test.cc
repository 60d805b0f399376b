#include "decompress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "archive_fixture.h"
#include "captured_stdout.h"
#include "disk.h"
#include "hostile_zip.h"
#include "config_info.h"
#include "nodelist_fixture.h"
#include "os.h"
#include "process.h"
#include "scratch.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Settings that unpack lists and nodediffs from incoming/ into temp/.
class DecompressTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    make_dir("incoming");
    set_setting(settings.PathToLists, "incoming/");
    set_setting(settings.PathToDiffs, "incoming/");
    set_setting(settings.NodeDiffName, "NODEDIFF");
  }

  // Packs the nodediff, as work/NODEDIFF.012, into archive with a.
  void arrive_packed(const RealArchiver &a, const std::string &archive) {
    make_dir("work");
    write_file("work/NODEDIFF.012", diff);
    pack_file(a, archive, "work/NODEDIFF.012");
  }

  const std::string list = make_nodelist(5, 1996, {",1,Lamplighter,Marrowick,Fenna,-,300,CM"});
  const std::string diff = ";A Testnet nodediff\r\nC1\r\n";
};

TEST_F(DecompressTest, PlainListAndDiffAreCopiedAndStayWhereTheyArrived) {
  make_dir("diffs");
  set_setting(settings.PathToDiffs, "diffs/");
  write_file("incoming/NODELIST.005", list);
  write_file("diffs/NODEDIFF.012", diff);
  write_file("incoming/OTHER.012", diff);
  Decompress(configured(), "", nullptr, nullptr);
  EXPECT_EQ(list, read_file("temp/NODELIST.005"));
  EXPECT_EQ(diff, read_file("temp/NODEDIFF.012"));
  EXPECT_EQ(list, read_file("incoming/NODELIST.005"));
  EXPECT_EQ(diff, read_file("diffs/NODEDIFF.012"));
  EXPECT_FALSE(file_exists("temp/OTHER.012"));
}

// Refuses reading every file whose name ends in ".002", as the system
// refuses a file that another user keeps to itself.
int access_refusing_002(const char *path, unsigned want) {
  std::string name = path;
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".002") == 0 && (want & kDiskRead)) {
    errno = EACCES;
    return -1;
  }
  return plat_system_disk().access(path, want);
}

// An incoming list or nodediff that this user may not read is named at
// once with the system's reason, however long the shared wait, and its
// failure says so and what it is named as; the others still come in.
TEST_F(DecompressTest, AFileThatCannotBeReadIsNamedAtOnce) {
  settings.SharedFileTimeOut = 30;
  write_file("incoming/NODELIST.002", list);
  write_file("incoming/NODEDIFF.002", diff);
  write_file("incoming/NODEDIFF.012", diff);
  plat_disk.access = access_refusing_002;
  CapturedStdout out;
  std::vector<UnpackFailure> failures;
  std::vector<IncomingSeen> seen;
  auto start = std::chrono::steady_clock::now();
  Decompress(configured(), "", &failures, nullptr, nullptr, &seen);
  auto took = std::chrono::steady_clock::now() - start;
  plat_disk_reset();
  std::string output = out.text();
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_THAT(output, HasSubstr("■ Could not read the nodelist incoming/NODELIST.002!\n"
                                "    Reason: Permission denied.\n"));
  EXPECT_THAT(output, HasSubstr("■ Could not read the nodediff incoming/NODEDIFF.002!\n"
                                "    Reason: Permission denied.\n"));
  EXPECT_THAT(output, Not(HasSubstr("Waiting")));
  ASSERT_EQ(2u, failures.size()) << output;
  for (const UnpackFailure &f : failures) {
    SCOPED_TRACE(f.incoming);
    bool list_file = std::string(f.incoming) == "incoming/NODELIST.002";
    EXPECT_EQ(list_file ? kUnreadableList : kUnreadableDiff, f.cause.unreadable);
    EXPECT_EQ(EACCES, f.cause.reason);
    EXPECT_FALSE(f.not_written);
  }
  int failed_seen = 0;
  for (const IncomingSeen &s : seen)
    if (s.failed) {
      ++failed_seen;
      EXPECT_NE(kReadable, s.cause.unreadable) << s.path;
    }
  EXPECT_EQ(2, failed_seen);
  EXPECT_EQ(diff, read_file("temp/NODEDIFF.012"));
}

// An old archive left in the incoming directory holds a file of the name
// that a newer plain file has: in whichever order they arrived, the one
// that arrived last is what the temp directory holds.
TEST_F(DecompressTest, WhatArrivedLastWinsOverAnOlderFileOfTheSameName) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const std::string newer = ";A Testnet nodediff, sent again\r\nC1\r\n";
  for (bool archive_first : {true, false}) {
    SCOPED_TRACE(archive_first ? "archive first" : "plain file first");
    remove("incoming/NODEDIFF.Z12");
    remove("incoming/NODEDIFF.012");
    remove("temp/NODEDIFF.012");
    make_dir("work");
    if (archive_first) arrive_packed(kRealArchivers[0], "incoming/NODEDIFF.Z12");
    write_file("incoming/NODEDIFF.012", archive_first ? newer : diff);
    // Seconds later on any file system's clock.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time("incoming/NODEDIFF.012", now + std::chrono::seconds(2));
    if (!archive_first) {
      write_file("work/NODEDIFF.012", newer);
      pack_file(kRealArchivers[0], "incoming/NODEDIFF.Z12", "work/NODEDIFF.012");
      std::filesystem::last_write_time("incoming/NODEDIFF.Z12", now + std::chrono::seconds(4));
    }
    std::vector<Arrival> arrivals;
    Decompress(configured(), "", nullptr, &arrivals);
    EXPECT_EQ(newer, read_file("temp/NODEDIFF.012"));
    // What the temp directory holds is told to have come from the file
    // that arrived last: the archive, or the plain copy.
    ASSERT_EQ(2u, arrivals.size());
    EXPECT_STREQ("NODEDIFF.012", arrivals.back().name);
    EXPECT_STREQ(archive_first ? "incoming/NODEDIFF.012" : "incoming/NODEDIFF.Z12",
                 arrivals.back().incoming);
  }
}

// Each real archiver unpacks into temp/ and, with an empty temp directory
// setting, into the current directory; the archive itself is not copied.
TEST_F(DecompressTest, ArchivesOfEachKindAreUnpackedIntoTheTempDirectory) {
  for (const RealArchiver &a : kRealArchivers) {
    if (!installed(a)) continue;
    for (std::string temp_dir : {"temp/", ""}) {
      SCOPED_TRACE(std::string(a.name) + " into '" + temp_dir + "'");
      set_setting(settings.TempDirectory, temp_dir);
      arrive_packed(a, "incoming/NODEDIFF.A12");
      Decompress(configured(), "", nullptr, nullptr);
      EXPECT_EQ(diff, read_file(temp_dir + "NODEDIFF.012"));
      EXPECT_FALSE(file_exists(temp_dir + "NODEDIFF.A12"));
      EXPECT_TRUE(file_exists("incoming/NODEDIFF.A12"));
      for (const char *d : {"incoming", "temp"})
        for (const auto &e : std::filesystem::directory_iterator(d)) std::filesystem::remove(e);
      std::filesystem::remove("NODEDIFF.012");
    }
  }
  SKIP_IF_MISSING(missing_archivers({kZip, kArc, kArj}));
}

TEST_F(DecompressTest, ArchiveInTheTempDirectoryIsUnpackedInPlace) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  set_setting(settings.PathToLists, "temp/");
  set_setting(settings.PathToDiffs, "temp/");
  make_dir("work");
  write_file("work/NODELIST.005", list);
  pack_file(kZip, "temp/NODELIST.Z05", "work/NODELIST.005");
  write_file("temp/NODEDIFF.012", diff);
  Decompress(configured(), "", nullptr, nullptr);
  EXPECT_EQ(list, read_file("temp/NODELIST.005"));
  EXPECT_TRUE(file_exists("temp/NODELIST.Z05"));
  EXPECT_EQ(diff, read_file("temp/NODEDIFF.012"));
}

// A template without "^s" leaves the file alone: neither unpacked nor
// copied; one without "^d" runs nothing and copies nothing either.
TEST_F(DecompressTest, TemplateWithoutAPlaceholderRunsAndCopiesNothing) {
  const char *templates[] = {"touch ^dran.flag", "touch ran.flag ^s"};
  for (const char *uncompress : templates) {
    SCOPED_TRACE(uncompress);
    write_archive_ini(std::string("[Archivers]\n1=ANY\n[ANY]\nAS1=-1\nAS2=-1\nAS3=-1\nAS4=-1\n"
                          "Uncompress=") +
              uncompress + "\n");
    write_file("incoming/NODEDIFF.012", diff);
    Decompress(configured(), "", nullptr, nullptr);
    EXPECT_FALSE(file_exists("ran.flag"));
    EXPECT_FALSE(file_exists("temp/ran.flag"));
    EXPECT_FALSE(file_exists("temp/NODEDIFF.012"));
  }
}

TEST_F(DecompressTest, ArchiverWithoutUncompressHasItsFileCopiedStillPacked) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  write_archive_ini("[Archivers]\n1=ZIP\n[ZIP]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\n");
  arrive_packed(kZip, "incoming/NODEDIFF.Z12");
  Decompress(configured(), "", nullptr, nullptr);
  EXPECT_EQ(read_file("incoming/NODEDIFF.Z12"), read_file("temp/NODEDIFF.Z12"));
  EXPECT_FALSE(file_exists("temp/NODEDIFF.012"));
}

// A found name that the shell would read as commands reaches the archiver
// as one argument: the archive is unpacked and nothing else runs.
TEST_F(DecompressTest, FoundNameCannotRunACommand) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const char *names[] = {"NODEDIFF.a12;touch HACKED", "NODEDIFF.$(touch HACKED)",
                         "NODEDIFF.`touch HACKED`", "NODEDIFF.a12'; touch 'HACKED"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    std::string path = std::string("incoming/") + name;
    arrive_packed(kZip, "packed.zip");
    ASSERT_EQ(0, rename("packed.zip", path.c_str()));
    Decompress(configured(), "", nullptr, nullptr);
    EXPECT_EQ(diff, read_file("temp/NODEDIFF.012"));
    EXPECT_FALSE(file_exists("HACKED"));
    EXPECT_FALSE(file_exists("incoming/HACKED"));
    EXPECT_FALSE(file_exists("temp/HACKED"));
    ASSERT_EQ(0, remove(path.c_str()));
    ASSERT_EQ(0, remove("temp/NODEDIFF.012"));
  }
}

// A command line far longer than a path, as the paths of a deep folder
// make it, is run: only past the interpreter's own bound is one refused.
// (On Windows the copy of the example's template takes no path past 260
// characters, and its line is longer than the 254 of a path with less.)
TEST_F(DecompressTest, CommandLineLongerThanAPathIsRun) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  std::string deep(kPlatShell == kShellCmd ? 120 : 230, 'd');
  make_dir(deep);
  set_setting(settings.PathToDiffs, deep + "/");
  arrive_packed(kZip, deep + "/NODEDIFF.Z12");
  CapturedStdout out;
  std::vector<UnpackFailure> failures;
  Decompress(configured(), "", &failures, nullptr);
  EXPECT_TRUE(failures.empty()) << out.text();
  EXPECT_TRUE(file_exists("temp/NODEDIFF.012")) << out.text();
}

TEST_F(DecompressTest, WithNoArchiverDefinedEveryFileIsCopied) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  arrive_packed(kZip, "incoming/NODEDIFF.Z12");
  write_archive_ini("[Archivers]\n");
  Decompress(configured(), "", nullptr, nullptr);
  EXPECT_EQ(read_file("incoming/NODEDIFF.Z12"), read_file("temp/NODEDIFF.Z12"));
  EXPECT_FALSE(file_exists("temp/NODEDIFF.012"));
}

// An archiver ZIP with the Uncompress template given.
std::string zip_unpacking_with(const std::string &uncompress) {
  return "[Archivers]\n1=ZIP\n[ZIP]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\nUncompress=" + uncompress +
         "\n";
}

#if defined(_WIN32)
// 7-Zip takes a file named .Z01 to .Z99 for a part of a split archive, so
// these unpack a copy named unpack.zip; the status is 7-Zip's, as it runs
// last. Wine's cmd.exe runs what stands after "&&" whatever came before,
// so a template that must fail is written with "&".
const char kUnzipFlat[] =
    "copy /y ^s unpack.zip >NUL & 7za.exe e -y -bso0 -bsp0 -o^d. unpack.zip";
const char kUnzipKeepingPaths[] =
    "copy /y ^s unpack.zip >NUL & 7za.exe x -y -bso0 -bsp0 -o^d. unpack.zip";
#else
const char kUnzipFlat[] = "unzip -o -j -qq ^s -d ^d.";
const char kUnzipKeepingPaths[] = "unzip -o -qq ^s -d ^d.";
#endif

// Unpacks with a zip template that keeps the members' paths, as an
// operator may write one, so that the archive decides where they go.
const std::string kZipKeepingPaths = zip_unpacking_with(kUnzipKeepingPaths);

// Only regular files named as lists or nodediffs come out of the scratch
// directory; a member that would replace the installed list or the
// settings file, and anything else, is left out and named.
TEST_F(DecompressTest, OnlyWeekFilesThatReplaceNothingOfTheSetupComeIn) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  write_archive_ini(kZipKeepingPaths);
  const std::string installed = make_nodelist(362, 1995, {",1,Installed,Here,Sysop,-,300,CM"});
  write_file("temp/NODELIST.362", installed);
  write_file("incoming/NODEDIFF.Z12",
             stored_zip({{"NODEDIFF.012", diff},
                         {"NODELIST.362", "a list that would replace the installed one\n"},
                         {"razozaz.ini", "[Options]\n"},
                         {"README.TXT", "read me\n"},
                         {"sub/NODELIST.100", "in a directory of its own\n"}}));
  CapturedStdout out;
  std::vector<UnpackFailure> failures;
  Decompress(configured(), "temp/NODELIST.362", &failures, nullptr);
  std::string output = out.text();
  EXPECT_TRUE(failures.empty()) << output;
  EXPECT_EQ(diff, read_file("temp/NODEDIFF.012"));
  EXPECT_EQ(installed, read_file("temp/NODELIST.362"));
  EXPECT_EQ((std::vector<std::string>{"NODEDIFF.012", "NODELIST.362"}), names_in("temp"));
  for (const char *line :
       {"■ NODELIST.362 from incoming/NODEDIFF.Z12 is left out: it would replace the installed "
        "list.\n",
        "■ razozaz.ini from incoming/NODEDIFF.Z12 is left out: it is named as no list or "
        "nodediff.\n",
        "■ README.TXT from incoming/NODEDIFF.Z12 is left out: it is named as no list or "
        "nodediff.\n",
        "■ sub from incoming/NODEDIFF.Z12 is left out: it is not a regular file.\n"})
    EXPECT_NE(std::string::npos, output.find(line)) << line << output;
}

// With the temp directory the current one, a member named as the settings
// file (here one named like a list) is left out, and so is a plain
// incoming file of that name.
TEST_F(DecompressTest, NothingReplacesTheSettingsFile) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  set_setting(settings.TempDirectory, "");
  set_setting(settings.SettingsFile, "NODELIST.INI");
  write_file("NODELIST.INI", kZipKeepingPaths);
  const std::string settings_text = read_file("NODELIST.INI");
  write_file("incoming/NODELIST.Z12", stored_zip({{"NODELIST.INI", "[Archivers]\n1=EVIL\n"}}));
  write_file("incoming/NODELIST.ini", "[Archivers]\n1=EVIL\n");
  CapturedStdout out;
  std::vector<UnpackFailure> failures;
  Decompress(configured(), "", &failures, nullptr);
  std::string output = out.text();
  EXPECT_EQ(settings_text, read_file("NODELIST.INI"));
  EXPECT_NE(std::string::npos,
            output.find("■ NODELIST.INI from incoming/NODELIST.Z12 is left out: it would "
                        "replace the settings file.\n"))
      << output;
  EXPECT_NE(std::string::npos,
            output.find("■ incoming/NODELIST.ini is left out: it would replace the settings "
                        "file.\n"))
      << output;
  ASSERT_EQ(1u, failures.size()) << output;
  EXPECT_STREQ("incoming/NODELIST.Z12", failures[0].incoming) << "it left no list or nodediff";
}

// Links, pipes and directories that arrive are passed over with a line;
// nothing they point to reaches the temp directory, and a pipe is not
// waited for.
TEST_F(DecompressTest, LinksPipesAndDirectoriesArePassedOver) {
  ScratchDir outside;
  write_file(outside.at("shadow"), "root:secret\n");
  make_dir("incoming/NODELIST.018");
  std::vector<const char *> not_files = {"incoming/NODELIST.018"};
#if !defined(_WIN32)
  // Windows has no named pipe in a directory, and makes a symbolic link
  // only with a right that a node's account does not have.
  ASSERT_EQ(0, make_symlink(outside.at("shadow"), "incoming/NODEDIFF.004"));
  ASSERT_EQ(0, make_fifo("incoming/NODEDIFF.011"));
  not_files.push_back("incoming/NODEDIFF.011");
#endif
  CapturedStdout out;
  Decompress(configured(), "", nullptr, nullptr);
  std::string output = out.text();
  EXPECT_TRUE(names_in("temp").empty()) << output;
#if !defined(_WIN32)
  EXPECT_NE(std::string::npos,
            output.find("■ incoming/NODEDIFF.004 is a link, not a file; it is passed over.\n"))
      << output;
#endif
  for (const char *name : not_files)
    EXPECT_NE(std::string::npos,
              output.find(std::string("■ ") + name +
                          " is a pipe, a device or a directory, not a file; it is passed over.\n"))
        << output;
  EXPECT_EQ("root:secret\n", read_file(outside.at("shadow")));
}

// Every way unpacking fails names the incoming file and reports it; no
// scratch directory is left behind.
TEST_F(DecompressTest, FailedUnpackingIsReportedNamingTheFile) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const std::string good = stored_zip({{"NODEDIFF.012", diff}});
  const std::string flat = kUnzipFlat;
#if defined(_WIN32)
  // cmd.exe ends with 9009 where it finds no such program; 7-Zip ends
  // with 2 on a damaged archive; ping waits a second for each reply.
  const std::string truncated = "2";
  const std::string not_found = "9009";
  const std::string and_fail = flat + " & exit 3";
  const std::string slow = "ping -n 31 127.0.0.1 >NUL & " + flat;
  const std::string says_not_found = "exit 9009 & rem ^s ^d";
#else
  const std::string truncated = "9";
  const std::string not_found = "127";
  const std::string and_fail = flat + " && exit 3";
  const std::string slow = "sleep 30 && " + flat;
  const std::string says_not_found = "exit 127 # ^s ^d";
#endif
  struct Case {
    const char *what;
    std::string uncompress;
    std::string archive;
    std::string says;
    MissingProgram missing;  // what the failure's cause says of a program
  } cases[] = {
      {"a truncated archive", flat, good.substr(0, good.size() - 30),
       "■ The archiver ZIP ended with status " + truncated +
           " unpacking incoming/NODEDIFF.Z12!\n",
       {false, ""}},
      {"an archiver that unpacks and then fails", and_fail, good,
       "■ The archiver ZIP ended with status 3 unpacking incoming/NODEDIFF.Z12!\n", {false, ""}},
      {"an archiver that is not installed", "no-such-archiver-razozaz ^s ^d", good,
       "■ The archiver ZIP ended with status " + not_found +
           " unpacking incoming/NODEDIFF.Z12!\n    no-such-archiver-razozaz is not installed: it "
           "is found neither as given, nor beside the settings file or razozaz, nor on PATH; "
           "install no-such-archiver-razozaz.\n",
       {true, "no-such-archiver-razozaz"}},
      {"an interpreter that found no program of a name the template gives", says_not_found,
       good,
       "■ The archiver ZIP ended with status " + not_found +
           " unpacking incoming/NODEDIFF.Z12!\n    The command interpreter found no program "
           "that the command runs (its own line above names it); install that program.\n",
       {true, ""}},
      {"an archive of no list or nodediff", flat, stored_zip({{"README.TXT", "read me\n"}}),
       "■ The archiver ZIP left no list or nodediff unpacking incoming/NODEDIFF.Z12!\n",
       {false, ""}},
      {"an archiver past its time limit", slow, good,
       "■ The archiver ZIP ran longer than ArchiverTimeOut (1 seconds) unpacking "
       "incoming/NODEDIFF.Z12 and was ended!\n",
       {false, ""}},
  };
  settings.ArchiverTimeOut = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    write_archive_ini(zip_unpacking_with(c.uncompress));
    write_file("incoming/NODEDIFF.Z12", c.archive);
    CapturedStdout out;
    std::vector<UnpackFailure> failures;
    auto start = std::chrono::steady_clock::now();
    Decompress(configured(), "", &failures, nullptr);
    auto took = std::chrono::steady_clock::now() - start;
    std::string output = out.text();
    EXPECT_NE(std::string::npos, output.find(c.says)) << output;
    ASSERT_EQ(1u, failures.size()) << output;
    EXPECT_STREQ("incoming/NODEDIFF.Z12", failures[0].incoming);
    EXPECT_EQ(c.missing.missing, failures[0].cause.program.missing);
    EXPECT_STREQ(c.missing.name, failures[0].cause.program.name);
    EXPECT_TRUE(names_in("temp").empty()) << output;
    EXPECT_LT(took, std::chrono::seconds(10));
  }
}

// Lists and nodediffs that share a base name and a directory are one set
// of files: each is unpacked once.
TEST_F(DecompressTest, EachIncomingArchiveIsUnpackedOnce) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  set_setting(settings.NodeDiffName, "NODELIST");
#if defined(_WIN32)
  write_archive_ini(zip_unpacking_with(std::string("echo once>>runs.txt& ") + kUnzipFlat));
  const std::string once = "once\r\n";
#else
  write_archive_ini(zip_unpacking_with(std::string("echo once >> runs.txt && ") + kUnzipFlat));
  const std::string once = "once\n";
#endif
  write_file("incoming/NODELIST.Z05", stored_zip({{"NODELIST.005", list}}));
  write_file("incoming/NODELIST.012", diff);
  std::vector<UnpackFailure> failures;
  Decompress(configured(), "", &failures, nullptr);
  EXPECT_EQ(once, read_file("runs.txt"));
  EXPECT_EQ(list, read_file("temp/NODELIST.005"));
  EXPECT_EQ(diff, read_file("temp/NODELIST.012"));
  EXPECT_TRUE(failures.empty());
}

// Lists and nodediffs of one name kept in two directories: a file of the
// same name in each is two arrivals, and the one that arrived last is
// what the temp directory holds.
TEST_F(DecompressTest, SameNameInTwoIncomingDirectoriesIsTwoArrivals) {
  set_setting(settings.NodeDiffName, "NODELIST");
  make_dir("diffs");
  set_setting(settings.PathToDiffs, "diffs/");
  const std::string newer = ";A Testnet nodediff, sent again\r\nC1\r\n";
  write_file("incoming/NODELIST.012", diff);
  write_file("diffs/NODELIST.012", newer);
  const auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time("diffs/NODELIST.012", now + std::chrono::seconds(2));
  std::vector<Arrival> arrivals;
  Decompress(configured(), "", nullptr, &arrivals);
  EXPECT_EQ(newer, read_file("temp/NODELIST.012"));
  ASSERT_EQ(2u, arrivals.size());
  EXPECT_STREQ("diffs/NODELIST.012", arrivals.back().incoming);
}

#if defined(_WIN32)
const std::vector<std::string> kExitAtOnce = {"cmd.exe", "/d", "/c", "exit 0"};
// A batch file that runs until stop.flag appears in its directory, for
// five minutes at most.
const char kRunUntilStopped[] =
    "@for /l %%i in (1,1,300) do @if exist stop.flag (exit 0) else ping -n 2 127.0.0.1 >NUL\r\n";
#else
const std::vector<std::string> kExitAtOnce = {"/bin/sh", "-c", "exit 0"};
#endif

// The number of a process that has ended.
long ended_process() {
  Process child = start_process(kExitAtOnce, ".", "ended.out");
  long number = process_number(child);
  wait_process(child);
  return number;
}

// What killed runs left in their scratch directories is removed, and so is
// this run's own when it ends; another process's stays.
TEST_F(DecompressTest, ScratchDirectoriesAreRemoved) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  std::string stale = "temp/razozaz-unpack." + std::to_string(ended_process());
#if defined(_WIN32)
  // A process that this test ends when it is done.
  write_file("wait.cmd", kRunUntilStopped);
  Process other = start_process({"cmd.exe", "/d", "/c", "wait.cmd"}, ".", "other.out");
  ASSERT_GE(other.id, 0);
  std::string running = "temp/razozaz-unpack." + std::to_string(process_number(other));
#else
  // init, which runs as long as the system does.
  std::string running = "temp/razozaz-unpack.1";
#endif
  make_dir(stale);
  make_dir(stale + "/deeper");
  write_file(stale + "/deeper/NODELIST.001", list);
#if !defined(_WIN32)
  // A node's account on Windows may not make symbolic links.
  ASSERT_EQ(0, make_symlink(dir.at("incoming"), stale + "/link"));
#endif
  make_dir(running);
  write_file("incoming/NODEDIFF.Z12", stored_zip({{"NODEDIFF.012", diff}}));
  write_file("incoming/NODELIST.005", list);
  Decompress(configured(), "", nullptr, nullptr);
#if defined(_WIN32)
  write_file("stop.flag", "");
  ProcessEnd other_end = wait_process(other);
  EXPECT_EQ(0, other_end.exit_code);
#endif
  EXPECT_EQ((std::vector<std::string>{"NODEDIFF.012", "NODELIST.005",
                                      running.substr(std::string("temp/").size())}),
            names_in("temp"));
  EXPECT_TRUE(file_exists("incoming/NODELIST.005")) << "the link was not followed";
}

}  // namespace
