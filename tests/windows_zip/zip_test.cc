// The Windows ZIP as an operator meets it: unpacked into a folder, with
// 7za.exe put beside razozaz.exe and nowhere else, --check started from
// another folder, and weekly.cmd run by cmd.exe, week after week.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "file_text.h"
#include "process.h"
#include "run_binary.h"
#include "scratch.h"

namespace {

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

TEST(WindowsZip, UnpackedFlatItRunsWithOnly7zaBesideRazozaz) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ScratchDir dir;
  const std::string setup = dir.at("NODELIST");
  const std::string elsewhere = dir.at("system32");
  make_dir(setup);
  make_dir(elsewhere);
  shell_output("7za.exe x -y -bso0 -bsp0 \"-o" + native_path(setup) + "\" \"" +
               native_path(RAZOZAZ_WINDOWS_ZIP) + "\"");
  // No top folder: the setup is what the ZIP holds.
  EXPECT_EQ((std::vector<std::string>{"LICENSE", "README.md", "incoming", "nodelist",
                                      "razozaz.exe", "razozaz.ini", "temp", "weekly.cmd"}),
            names_in(setup));
  write_file(setup + "/7za.exe", read_file(program_file("7za.exe")));

  // ARJ's 7z.exe and ARC's arc.exe are missing: warnings, not mistakes.
  ProcessEnd check = wait_process(start_process(
      {setup + "/razozaz.exe", "-c", native_path(setup + "/razozaz.ini"), "--check"}, elsewhere,
      elsewhere + "/check.txt", {kBarePath}));
  std::string checked = text_from_file_form(read_file(elsewhere + "/check.txt"));
  // No mistake; with nothing arrived yet the plan ends with 1 (no list).
  EXPECT_EQ(1, check.exit_code) << checked;
  EXPECT_NE(std::string::npos, checked.find("■ No problems found in the settings.")) << checked;
  EXPECT_NE(std::string::npos,
            checked.find("    Compress of ZIP runs " + native_path(setup + "/7za.exe") + "\n"))
      << checked;
  EXPECT_NE(std::string::npos, checked.find("■ Warning: Setting Uncompress of archiver ARC runs "
                                            "arc.exe, which is found neither"))
      << checked;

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

  // A quiet week: errorlevel 8, and still nothing printed.
  EXPECT_EQ(8, run_weekly(setup, elsewhere, &said)) << said;
  EXPECT_EQ("", said);
  EXPECT_EQ("", text_from_file_form(read_file(setup + "/razozaz.out")));
  std::string log = text_from_log(read_file(setup + "/razozaz.log"));
  EXPECT_NE(std::string::npos, log.find("] ■ Installed .\\nodelist\\NODELIST.004, day 4 of 2027"))
      << log;
  EXPECT_NE(std::string::npos, log.find("] ■ Nothing new; .\\nodelist\\NODELIST.004 stays installed."))
      << log;
}

}  // namespace
