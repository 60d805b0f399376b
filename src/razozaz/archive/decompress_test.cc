#include "decompress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <chrono>
#include <filesystem>
#include <string>

#include "archive_fixture.h"
#include "captured_stdout.h"
#include "config_info.h"
#include "nodelist_fixture.h"
#include "scratch.h"

namespace {

// Settings that unpack lists and nodediffs from incoming/ into temp/.
class DecompressTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    make_dir("incoming");
    set_setting(CI.PathToLists, "incoming/");
    set_setting(CI.PathToDiffs, "incoming/");
    set_setting(CI.NodeDiffName, "NODEDIFF");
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
  set_setting(CI.PathToDiffs, "diffs/");
  write_file("incoming/NODELIST.005", list);
  write_file("diffs/NODEDIFF.012", diff);
  write_file("incoming/OTHER.012", diff);
  Decompress();
  EXPECT_EQ(list, read_file("temp/NODELIST.005"));
  EXPECT_EQ(diff, read_file("temp/NODEDIFF.012"));
  EXPECT_EQ(list, read_file("incoming/NODELIST.005"));
  EXPECT_EQ(diff, read_file("diffs/NODEDIFF.012"));
  EXPECT_FALSE(file_exists("temp/OTHER.012"));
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
    Decompress();
    EXPECT_EQ(newer, read_file("temp/NODEDIFF.012"));
  }
}

// Each real archiver unpacks into temp/ and, with an empty temp directory
// setting, into the current directory; the archive itself is not copied.
TEST_F(DecompressTest, ArchivesOfEachKindAreUnpackedIntoTheTempDirectory) {
  for (const RealArchiver &a : kRealArchivers) {
    if (!installed(a)) continue;
    for (std::string temp_dir : {"temp/", ""}) {
      SCOPED_TRACE(std::string(a.name) + " into '" + temp_dir + "'");
      set_setting(CI.TempDirectory, temp_dir);
      arrive_packed(a, "incoming/NODEDIFF.A12");
      Decompress();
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
  set_setting(CI.PathToLists, "temp/");
  set_setting(CI.PathToDiffs, "temp/");
  make_dir("work");
  write_file("work/NODELIST.005", list);
  pack_file(kZip, "temp/NODELIST.Z05", "work/NODELIST.005");
  write_file("temp/NODEDIFF.012", diff);
  Decompress();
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
    Decompress();
    EXPECT_FALSE(file_exists("ran.flag"));
    EXPECT_FALSE(file_exists("temp/ran.flag"));
    EXPECT_FALSE(file_exists("temp/NODEDIFF.012"));
  }
}

TEST_F(DecompressTest, ArchiverWithoutUncompressHasItsFileCopiedStillPacked) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  write_archive_ini("[Archivers]\n1=ZIP\n[ZIP]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\n");
  arrive_packed(kZip, "incoming/NODEDIFF.Z12");
  Decompress();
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
    Decompress();
    EXPECT_EQ(diff, read_file("temp/NODEDIFF.012"));
    EXPECT_FALSE(file_exists("HACKED"));
    EXPECT_FALSE(file_exists("incoming/HACKED"));
    EXPECT_FALSE(file_exists("temp/HACKED"));
    ASSERT_EQ(0, remove(path.c_str()));
    ASSERT_EQ(0, remove("temp/NODEDIFF.012"));
  }
}

TEST_F(DecompressTest, CommandLineTooLongIsNotRunAndSaysSo) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  std::string deep(230, 'd');
  make_dir(deep);
  set_setting(CI.PathToDiffs, deep + "/");
  arrive_packed(kZip, deep + "/NODEDIFF.Z12");
  CapturedStdout out;
  Decompress();
  std::string output = out.text();
  EXPECT_NE(std::string::npos,
            output.find("■ The Uncompress command of archiver ZIP is longer than 254 "
                        "characters; it is not run.\n"))
      << output;
  EXPECT_FALSE(file_exists("temp/NODEDIFF.012"));
  EXPECT_FALSE(file_exists("temp/NODEDIFF.Z12"));
}

TEST_F(DecompressTest, WithoutTheSettingsFileEveryFileIsCopied) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  arrive_packed(kZip, "incoming/NODEDIFF.Z12");
  ASSERT_EQ(0, remove("razozaz.ini"));
  Decompress();
  EXPECT_EQ(read_file("incoming/NODEDIFF.Z12"), read_file("temp/NODEDIFF.Z12"));
  EXPECT_FALSE(file_exists("temp/NODEDIFF.012"));
}

}  // namespace
