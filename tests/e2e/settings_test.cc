// Whole runs and the settings file: where it is looked for and what a
// run makes of mistakes in it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "other_user.h"
#include "run_fixture.h"

TEST(Settings, WithoutIniFileTheRunEndsWith7) {
  ScratchDir dir;
  RunResult r = run_razozaz(dir.path(), {});
  EXPECT_EQ(7, r.exit_code);
  EXPECT_EQ(banner_text() + "■ INI file not found!.\n    Looked for " + native_path(dir.path() + "/razozaz.ini") +
                "\n",
            r.output);
}

// A razozaz.ini that exists but that the run's user may not read is named
// with the system's reason, by the run and by --check alike.
TEST(Settings, AnIniFileThatCannotBeReadEndsWith7AndSaysWhy) {
  SKIP_IF_MISSING(other_user_missing());
  RunSetup s;
  s.write_ini();
  give_to_run_user(s.dir.path());
  keep_from_run_user(s.dir.at("razozaz.ini"));
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{}, std::vector<std::string>{"--check"}}) {
    RunResult r = run_razozaz_as(run_user(), s.dir.path(), args);
    EXPECT_EQ(7, r.exit_code) << r.output;
    EXPECT_EQ(banner_text() + "■ INI file not found!.\n    Looked for " +
                  native_path(s.dir.at("razozaz.ini")) + "\n    Reason: Permission denied.\n",
              r.output);
  }
}

TEST(Settings, UnusableSettingEndsWith7AndNamesTheKey) {
  ScratchDir dir;
  write_file(dir.at("razozaz.ini"), "[Options]\r\nTempDirectory=" + std::string(254, 't') + "\r\n");
  RunResult r = run_razozaz(dir.path(), {});
  EXPECT_EQ(7, r.exit_code);
  EXPECT_EQ(banner_text() + "■ Setting TempDirectory in razozaz.ini is too long.\n", r.output);
}

// The mends of the settings, each seen from a whole run.
struct MendRun : RunSetup {
  // One list and next week's diff, ready to apply.
  MendRun() {
    write_file(temp("NODELIST.119"), list_of(119, 1996));
    write_file(temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  }
};

TEST(Settings, AMissingBaseNameEndsWith7BeforeAnyListIsMade) {
  for (const char *key : {"NodeListName", "NodeDiffName", "NewNodeListName"}) {
    MendRun s;
    s.write_ini({{key, ""}});
    RunResult r = s.run();
    EXPECT_EQ(7, r.exit_code);
    EXPECT_EQ(banner_text() + "■ Setting " + key + " in razozaz.ini is missing.\n", r.output);
    EXPECT_FALSE(file_exists(s.temp(".126")));
    EXPECT_FALSE(file_exists(s.temp("NODELIST.126")));
  }
}

TEST(Settings, AByteOrderMarkBeforeOptionsIsSkipped) {
  MendRun s;
  s.write_ini();
  write_file(s.dir.at("razozaz.ini"), "\xEF\xBB\xBF" + read_file(s.dir.at("razozaz.ini")));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "temp/NODELIST.119") +
                installed_line("temp/NODELIST.126", 126, 1996),
            r.output);
}

TEST(Settings, AListThatEndsWithItsEndMarkShows100Percent) {
  MendRun s;
  s.write_ini();
  write_file(s.temp("NODELIST.119"), list_of(119, 1996) + "\x1A");
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "temp/NODELIST.119") +
                installed_line("temp/NODELIST.126", 126, 1996),
            r.output);
}

// The settings file named with -c lies in another directory; the unpack
// stage reads its archivers from it too, and its relative directories are
// those beside it, not those of the current directory.
TEST(Settings, ConfigFromAnotherDirectoryServesEveryStage) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  RunSetup s;
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}});
  for (const char *dir : {"conf", "conf/in", "conf/temp", "conf/dest"}) make_dir(s.dir.at(dir));
  write_file(s.dir.at("conf/weekly.ini"), read_file(s.dir.at("razozaz.ini")) + example_archivers());
  ASSERT_EQ(0, remove(s.dir.at("razozaz.ini").c_str()));
  write_file(s.dir.at("conf/temp/NODELIST.119"), list_of(119, 1996));
  write_file(s.dir.at("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  pack_file(kZip, s.dir.at("conf/in/NODEDIFF.Z26"), s.dir.at("NODEDIFF.126"));
  ASSERT_EQ(0, remove(s.dir.at("NODEDIFF.126").c_str()));
  RunResult r = s.run({"-c", "conf/weekly.ini"});
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + "■ Extracting Node Lists and Node Diffs...\n"
                "■ Arrived: conf/in/NODEDIFF.Z26, holding NODEDIFF.126, a nodediff for the "
                "list of day 119 of 1996.\n" +
                applied("conf/temp/NODEDIFF.126", "conf/temp/NODELIST.119") +
                "■ Moving nodelist...done.\n" + installed_line("conf/dest/NODELIST.126", 126, 1996),
            r.output);
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("conf/dest/NODELIST.126")));
  EXPECT_FALSE(file_exists(s.dir.at("dest/NODELIST.126")));
}

// The example layout in a directory of its own, run from cron's home
// directory with -c: it works beside its settings file, and --check from
// there names every directory of it that is missing.
TEST(Settings, ExampleLayoutWorksWithCFromElsewhere) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ScratchDir dir;
  std::string examples = std::string(RAZOZAZ_SOURCE_DIR) + "/examples/";
  make_dir(dir.at("home"));
  make_dir(dir.at("fido"));
  const std::string example = read_file(example_ini_path());
  write_file(dir.at("fido/tqwnet.ini"), example);
  std::string ini = native_path(dir.at("fido/tqwnet.ini"));

  RunResult check = run_razozaz(dir.at("home"), {"-c", ini, "--check"});
  EXPECT_EQ(7, check.exit_code);
  for (const char *key : {"TempDirectory", "PathToLists", "PathToDiffs", "MoveTo",
                          "NewNodeListArchiveName"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(std::string::npos, check.output.find(std::string("■ Setting ") + key +
                                                   " names the directory " +
                                                   native_path(dir.at("fido/"))))
        << check.output;
  }

  for (const char *sub : {"fido/temp", "fido/incoming", "fido/nodelist"}) make_dir(dir.at(sub));
  write_file(dir.at("fido/incoming/NODELIST.362"), read_file(examples + "weekly/NODELIST.362"));
  RunResult r = run_razozaz(dir.at("home"), {"-c", ini});
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(read_file(examples + "weekly/NODELIST.362"),
            read_file(dir.at("fido/nodelist/NODELIST.362")));
  EXPECT_TRUE(file_exists(dir.at("fido/nodelist/NODELIST.ZIP")));
  // The Windows example keeps no log file.
  EXPECT_EQ(example.find("\nLogFile=") != std::string::npos,
            file_exists(dir.at("fido/razozaz.log")));
  EXPECT_EQ(std::vector<std::string>{}, names_in(dir.at("home")));
}
