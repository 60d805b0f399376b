// The example setup, unchanged, run week after week on the demo network's
// files as examples/run-demo runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archive_test_support.h"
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

// Runs the demo's six weeks in one scratch setup: each week's files
// arrive, razozaz runs, and the installed list, its archive and what is
// left in temp/ are checked.
TEST(DemoWeeks, ExampleSetupKeepsTheNewestListInstalled) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const std::string weekly = std::string(RAZOZAZ_SOURCE_DIR) + "/examples/weekly/";
  const DemoWeek weeks[] = {
      {"first full list", {"NODELIST.362"}, "", "", 0, "NODELIST.362",
       "■ Full node list nodelist/NODELIST.362 installed.\n"},
      {"year end", {"NODEDIFF.004"}, "", "", 0, "NODELIST.004",
       "■ Appling temp/NODEDIFF.004 to temp/NODELIST.362: 100%\n"},
      {"packed diff", {}, "NODEDIFF.011", "NODEDIFF.Z11", 0, "NODELIST.011",
       "■ Appling temp/NODEDIFF.011 to nodelist/NODELIST.004: 100%\n"},
      {"quiet week", {}, "", "", 8, "NODELIST.011", "■ No files to Process.\n"},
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
    std::string installed = s.dir.at(std::string("nodelist/") + w.installed);
    EXPECT_EQ(std::vector<std::string>({w.installed, "NODELIST.ZIP"}),
              names_in(s.dir.at("nodelist")));
    EXPECT_EQ(std::string(w.installed) + "\n", zip_names(s.dir.at("nodelist/NODELIST.ZIP")));
    EXPECT_EQ(read_file(installed), zip_member(s.dir.at("nodelist/NODELIST.ZIP"), w.installed));
    // The lock file stays for the next run.
    EXPECT_EQ(std::vector<std::string>{"razozaz.lck"}, names_in(s.dir.at("temp")));
  }
  EXPECT_EQ(std::vector<std::string>({"NODEDIFF.004", "NODEDIFF.025", "NODEDIFF.Z11",
                                      "NODELIST.362", "NODELIST.Z32"}),
            names_in(s.dir.at("incoming")));
}

}  // namespace
