// Whole runs and the settings file: where it is looked for and what a
// run makes of mistakes in it.
#include <gtest/gtest.h>

#include <cstdio>

#include "archive_test_support.h"
#include "run_fixture.h"

TEST(Settings, WithoutIniFileTheRunEndsWith7) {
  ScratchDir dir;
  RunResult r = run_razozaz(dir.path(), {});
  EXPECT_EQ(7, r.exit_code);
  EXPECT_EQ(banner_text() + "■ INI file not found!.\n    Looked for " + native_path(dir.path() + "/razozaz.ini") +
                "\n",
            r.output);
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
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "temp/NODELIST.119"), r.output);
}

TEST(Settings, AListThatEndsWithItsEndMarkShows100Percent) {
  MendRun s;
  s.write_ini();
  write_file(s.temp("NODELIST.119"), list_of(119, 1996) + "\x1A");
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "temp/NODELIST.119"), r.output);
}

// The settings file named with -c lies in another directory; the unpack
// stage reads its archivers from it too, and its directories still mean
// directories of the current one.
TEST(Settings, ConfigFromAnotherDirectoryServesEveryStage) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  RunSetup s;
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}});
  make_dir(s.dir.at("conf"));
  make_dir(s.dir.at("in"));
  write_file(s.dir.at("conf/weekly.ini"), read_file(s.dir.at("razozaz.ini")) + example_archivers());
  ASSERT_EQ(0, remove(s.dir.at("razozaz.ini").c_str()));
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.dir.at("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  pack_file(kZip, s.dir.at("in/NODEDIFF.Z26"), s.dir.at("NODEDIFF.126"));
  ASSERT_EQ(0, remove(s.dir.at("NODEDIFF.126").c_str()));
  RunResult r = s.run({"-c", "conf/weekly.ini"});
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + "■ Extracting Node Lists and Node Diffs...\n" +
                applied("temp/NODEDIFF.126", "temp/NODELIST.119") + "■ Moving nodelist...done.\n",
            r.output);
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/NODELIST.126")));
  EXPECT_FALSE(file_exists(s.dir.at("conf/temp")));
}
