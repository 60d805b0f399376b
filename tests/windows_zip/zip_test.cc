// The Windows ZIP as an operator meets it: unpacked into a folder as deep
// as a user's documents put it, with 7za.exe put beside razozaz.exe and
// nowhere else, weekly.cmd run by cmd.exe week after week, and --check and
// one week's run started from another folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "file_text.h"
#include "process.h"
#include "run_binary.h"
#include "scratch.h"

namespace {

using ::testing::HasSubstr;

// PATH of a machine with nothing installed: the system's folders alone.
const char kBarePath[] = "PATH=C:\\windows\\system32;C:\\windows";

// Runs weekly.cmd of the setup as the Task Scheduler does, from the system
// folder; its exit code, and in *said what it printed itself.
int run_weekly(const std::string &setup, const std::string &elsewhere, std::string *said) {
  std::string out = elsewhere + "/batch.txt";
  ProcessEnd end = wait_process(
      start_process({"cmd.exe", "/d", "/c", native_path(setup + "/weekly.cmd")}, elsewhere, out,
                    {kBarePath}));
  *said = text_from_file_form(read_file(out));
  return end.exit_code;
}

// Makes the folders of a path 100 characters long in native form under
// parent, the last one named NODELIST; its path. Each command of the
// settings holds two paths of it.
std::string deep_setup(const std::string &parent) {
  std::string path = parent;
  const std::string last = "/NODELIST";
  while (native_path(path).size() + last.size() < 100) {
    size_t room = 100 - native_path(path).size() - last.size() - 1;
    path += "/" + std::string(room < 20 ? room : 20, 'f');
    EXPECT_EQ(0, make_dir(path)) << path;
  }
  path += last;
  EXPECT_EQ(0, make_dir(path)) << path;
  EXPECT_EQ(100u, native_path(path).size()) << path;
  return path;
}

TEST(WindowsZip, UnpackedFlatUnder100CharactersItRunsWithOnly7zaBesideRazozaz) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ScratchDir dir;
  const std::string setup = deep_setup(dir.path());
  const std::string elsewhere = dir.at("system32");
  make_dir(elsewhere);
  shell_output("7za.exe x -y -bso0 -bsp0 \"-o" + native_path(setup) + "\" \"" +
               native_path(RAZOZAZ_WINDOWS_ZIP) + "\"");
  // No top folder: the setup is what the ZIP holds.
  EXPECT_EQ((std::vector<std::string>{"LICENSE", "README.md", "incoming", "nodelist",
                                      "razozaz.exe", "razozaz.ini", "temp", "weekly.cmd"}),
            names_in(setup));
  write_file(setup + "/7za.exe", read_file(program_file("7za.exe")));

  // A first week: the network's full list and its next nodediff, zipped
  // under the name networks give it.
  const std::string weekly = std::string(RAZOZAZ_SOURCE_DIR) + "/examples/weekly/";
  write_file(setup + "/incoming/NODELIST.362", read_file(weekly + "NODELIST.362"));
  pack_file(kZip, dir.at("diff.zip"), weekly + "NODEDIFF.004");
  write_file(setup + "/incoming/NODEDIFF.Z04", read_file(dir.at("diff.zip")));
  std::string said;
  EXPECT_EQ(0, run_weekly(setup, elsewhere, &said)) << said;
  EXPECT_EQ("", said);
  EXPECT_EQ("", text_from_file_form(read_file(setup + "/razozaz.out")));
  EXPECT_EQ((std::vector<std::string>{"NODELIST.004", "NODELIST.ZIP"}), names_in(setup + "/nodelist"));

  // The next week's nodediff, checked and run with the settings named from
  // another folder: every directory is then the deep folder's, and each
  // command holds two paths of it.
  pack_file(kZip, dir.at("diff11.zip"), weekly + "NODEDIFF.011");
  write_file(setup + "/incoming/NODEDIFF.Z11", read_file(dir.at("diff11.zip")));
  const std::string ini = native_path(setup + "/razozaz.ini");
  ProcessEnd check = wait_process(start_process({setup + "/razozaz.exe", "-c", ini, "--check"},
                                                elsewhere, elsewhere + "/check.txt", {kBarePath}));
  std::string checked = text_from_file_form(read_file(elsewhere + "/check.txt"));
  EXPECT_EQ(0, check.exit_code) << checked;
  EXPECT_THAT(checked, HasSubstr("■ No problems found in the settings."));
  EXPECT_THAT(checked,
              HasSubstr("    Compress of ZIP runs " + native_path(setup + "/7za.exe") + "\n"));
  // ARJ's 7z.exe and ARC's arc.exe are missing: warnings, not mistakes.
  EXPECT_THAT(checked, HasSubstr("■ Warning: Setting Uncompress of archiver ARC runs arc.exe, "
                                 "which is found neither"));
  // The settings name their folders from the settings file's: .\incoming\ there.
  const std::string here = native_path(setup + "/./");
  EXPECT_THAT(checked, HasSubstr("    Nodediff 1: NODEDIFF.011 from " + here +
                                 "incoming\\NODEDIFF.Z11, makes the list of day 11 of 2027"));
  ProcessEnd run = wait_process(start_process({setup + "/razozaz.exe", "-c", ini}, elsewhere,
                                              elsewhere + "/run.txt", {kBarePath}));
  std::string ran = text_from_file_form(read_file(elsewhere + "/run.txt"));
  EXPECT_EQ(0, run.exit_code) << ran;
  EXPECT_THAT(ran, HasSubstr("■ Installed " + here + "nodelist\\NODELIST.011, day 11 of 2027"));
  EXPECT_EQ((std::vector<std::string>{"NODELIST.011", "NODELIST.ZIP"}),
            names_in(setup + "/nodelist"));

  // A quiet week: errorlevel 8, and still nothing printed.
  EXPECT_EQ(8, run_weekly(setup, elsewhere, &said)) << said;
  EXPECT_EQ("", said);
  EXPECT_EQ("", text_from_file_form(read_file(setup + "/razozaz.out")));
  std::string log = text_from_log(read_file(setup + "/razozaz.log"));
  EXPECT_THAT(log, HasSubstr("] ■ Installed .\\nodelist\\NODELIST.004, day 4 of 2027"));
  EXPECT_THAT(log, HasSubstr("] ■ Nothing new; .\\nodelist\\NODELIST.011 stays installed."));
}

}  // namespace
