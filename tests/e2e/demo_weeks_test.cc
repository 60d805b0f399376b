// The example setup, unchanged, run week after week on the demo network's
// files as examples/run-demo runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "file_text.h"
#include "process.h"
#include "run_fixture.h"

namespace {

struct DemoWeek {
  const char *what;
  std::vector<const char *> arrive;  // files of examples/weekly/ copied to incoming/
  const char *packed;                // a file zipped into incoming/ under `as`, or ""
  const char *as;
  int exit_code;
  const char *installed;  // the list at nodelist/ afterwards
  const char *says;       // a line the run prints
};

// A line of the run as it names the example's TempDirectory and MoveTo:
// "temp/" and "nodelist/", or ".\temp\" and ".\nodelist\" in the
// Windows example.
std::string as_shown(const std::string &says) {
#if defined(_WIN32)
  std::string line = says;
  for (size_t at; (at = line.find("temp/")) != std::string::npos;) line.replace(at, 5, ".\\temp\\");
  for (size_t at; (at = line.find("nodelist/")) != std::string::npos;)
    line.replace(at, 9, ".\\nodelist\\");
  return line;
#else
  return says;
#endif
}

// The code of a quiet week of the example setup while the list of day of
// year is installed: 8, or 12 once the clock is more than the example's
// StaleAfterDays=21 days past the list's date, as it will be past the
// demo network's fixed dates.
int quiet_week_code(int day, int year) {
  long long listed = day - 1;
  for (int y = 1970; y < year; ++y) listed += (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? 366 : 365;
  long long today = static_cast<long long>(time(nullptr)) / 86400;
  return today - listed > 21 ? 12 : 8;
}

// Runs the demo's six weeks in one scratch setup: each week's files
// arrive, razozaz runs, and the installed list, its archive and what is
// left in temp/ are checked.
TEST(DemoWeeks, ExampleSetupKeepsTheNewestListInstalled) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const std::string weekly = std::string(RAZOZAZ_SOURCE_DIR) + "/examples/weekly/";
  const DemoWeek weeks[] = {
      {"first full list", {"NODELIST.362"}, "", "", 0, "NODELIST.362",
       "■ Full node list nodelist/NODELIST.362 installed.\n"},
      // The list of the first week came in once: the installed one is used.
      {"year end", {"NODEDIFF.004"}, "", "", 0, "NODELIST.004",
       "■ Appling temp/NODEDIFF.004 to nodelist/NODELIST.362: 100%\n"},
      {"packed diff", {}, "NODEDIFF.011", "NODEDIFF.Z11", 0, "NODELIST.011",
       "■ Appling temp/NODEDIFF.011 to nodelist/NODELIST.004: 100%\n"},
      {"quiet week", {}, "", "", quiet_week_code(11, 2027), "NODELIST.011",
       "■ No files to Process.\n"},
      {"across a skipped week", {"NODEDIFF.025"}, "", "", 0, "NODELIST.025",
       "■ Appling temp/NODEDIFF.025 to nodelist/NODELIST.011: 100%\n"},
      {"packed full list", {}, "NODELIST.032", "NODELIST.Z32", 0, "NODELIST.032",
       "■ Full node list nodelist/NODELIST.032 installed.\n"},
  };
  RunSetup s;
  write_file(s.dir.at("razozaz.ini"), read_file(example_ini_path()));
  make_dir(s.dir.at("nodelist"));
  make_dir(s.dir.at("incoming"));
  for (const DemoWeek &w : weeks) {
    SCOPED_TRACE(w.what);
    for (const char *name : w.arrive)
      write_file(s.dir.at(std::string("incoming/") + name), read_file(weekly + name));
    if (w.packed[0]) pack_file(kZip, s.dir.at(std::string("incoming/") + w.as), weekly + w.packed);
    RunResult r = s.run();
    EXPECT_EQ(w.exit_code, r.exit_code) << r.output;
    EXPECT_NE(std::string::npos, r.output.find(as_shown(w.says))) << r.output;
    // The archiver leaves nothing beside what it unpacked: no copy of the
    // archive is found as a stray member.
    EXPECT_EQ(std::string::npos, r.output.find("is left out")) << r.output;
    std::string installed = s.dir.at(std::string("nodelist/") + w.installed);
    EXPECT_EQ(std::vector<std::string>({w.installed, "NODELIST.ZIP"}),
              names_in(s.dir.at("nodelist")));
    EXPECT_EQ(std::string(w.installed) + "\n", zip_names(s.dir.at("nodelist/NODELIST.ZIP")));
    EXPECT_EQ(read_file(installed), zip_member(s.dir.at("nodelist/NODELIST.ZIP"), w.installed));
    // The lock file stays for the next run.
    EXPECT_EQ((std::vector<std::string>{"razozaz.lck", "razozaz.rec"}), names_in(s.dir.at("temp")));
  }
  EXPECT_EQ(std::vector<std::string>({"NODEDIFF.004", "NODEDIFF.025", "NODEDIFF.Z11",
                                      "NODELIST.362", "NODELIST.Z32"}),
            names_in(s.dir.at("incoming")));
}

#if defined(_WIN32)
// The lines that the README's "On Windows" shows of the batch file: the
// block of language bat that begins with "@echo off".
std::vector<std::string> readme_batch_lines() {
  std::string readme = read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/README.md");
  const std::string opening = "```bat\n@echo off\n";
  size_t start = readme.find(opening);
  size_t end = readme.find("\n```\n", start);
  EXPECT_NE(std::string::npos, end) << "README.md shows no batch file";
  std::vector<std::string> lines;
  if (start == std::string::npos || end == std::string::npos) return lines;
  for (std::string line : split_lines(readme.substr(start + 7, end + 1 - (start + 7)))) {
    line.pop_back();  // without its line end
    lines.push_back(line);
  }
  return lines;
}

// examples/weekly.cmd, the batch file of the ZIP, run by cmd.exe in a copy
// of the Windows release, week after week: razozaz's own code, with a line
// naming it after a failure, whose lines razozaz.out then holds, while
// LogFile's razozaz.log holds every run in UTF-16. The README shows its
// lines as they stand.
TEST(WeeklyBatch, DoesWhatTheCronLineDoes) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const std::string weekly = std::string(RAZOZAZ_SOURCE_DIR) + "/examples/weekly/";
  const std::string batch = read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/examples/weekly.cmd");
  for (const std::string &line : readme_batch_lines())
    EXPECT_NE(std::string::npos, batch.find(line + "\r\n")) << line;
  ScratchDir release;
  write_file(release.at("razozaz.exe"), read_file(RAZOZAZ_BINARY));
  write_file(release.at("razozaz.ini"), read_file(example_ini_path()));
  write_file(release.at("weekly.cmd"), batch);
  for (const char *dir : {"incoming", "temp", "nodelist"}) make_dir(release.at(dir));
  const int quiet = quiet_week_code(362, 2026);
  const bool stale = quiet == 12;
  struct Week {
    const char *what;
    const char *arrives;  // a file of examples/weekly/, or ""
    const char *broken;   // the name of a truncated zip arriving, or ""
    int exit_code;
    const char *says;     // the batch file's own line
    const char *printed;  // a line of razozaz.out, or "" for none at all
  } weeks[] = {
      {"before any list", "", "", 1, "razozaz ended with 1: see ", "■ No list is installed yet.\n"},
      {"a full list", "NODELIST.362", "", 0, "", ""},
      {"a quiet week", "", "", quiet, stale ? "razozaz ended with 12: see " : "",
       stale ? "■ The installed list, of day 362 of 2026 (2026-12-28), is " : ""},
      {"a broken archive", "", "NODEDIFF.Z04", 10,
       "razozaz ended with 10: see ",
       "■ The archiver ZIP ended with status 2 unpacking .\\incoming\\NODEDIFF.Z04!\n"},
  };
  for (const Week &w : weeks) {
    SCOPED_TRACE(w.what);
    if (w.arrives[0] != '\0')
      write_file(release.at(std::string("incoming/") + w.arrives), read_file(weekly + w.arrives));
    if (w.broken[0] != '\0') {
      pack_file(kZip, release.at("work.zip"), weekly + "NODEDIFF.004");
      std::string zip = read_file(release.at("work.zip"));
      write_file(release.at(std::string("incoming/") + w.broken), zip.substr(0, zip.size() / 2));
    }
    ProcessEnd end = wait_process(start_process({"cmd.exe", "/d", "/c", "weekly.cmd"},
                                                release.path(), release.at("batch.txt")));
    std::string said = text_from_file_form(read_file(release.at("batch.txt")));
    EXPECT_EQ(w.exit_code, end.exit_code) << said;
    EXPECT_NE(std::string::npos, said.find(w.says)) << said;
    std::string printed = text_from_file_form(read_file(release.at("razozaz.out")));
    if (w.printed[0] == '\0')
      EXPECT_EQ("", printed);
    else
      EXPECT_NE(std::string::npos, printed.find(w.printed)) << printed;
  }
  std::string log = read_file(release.at("razozaz.log"));
  EXPECT_EQ("\xFF\xFE", log.substr(0, 2));
  std::string text = text_from_log(log);
  for (const char *line : {"] ■ Installed .\\nodelist\\NODELIST.362, day 362 of 2026",
                           "] ■ Nothing new; .\\nodelist\\NODELIST.362 stays installed.",
                           "] ■ The archiver ZIP ended with status 2 unpacking"})
    EXPECT_NE(std::string::npos, text.find(line)) << text;
}
#endif

}  // namespace
