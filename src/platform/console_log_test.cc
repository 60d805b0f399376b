// The log that every printed line also goes to, and the output a quiet
// run holds back.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "captured_stdout.h"
#include "console.h"
#include "os.h"
#include "scratch.h"

namespace {

// The stamp that starts every line of the log: date, time, process id.
std::string stamp_pattern() {
  return "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[" + std::to_string(plat_os_process_id()) +
         "\\] ";
}

// Each line printed goes to the log after its stamp, whole, however it
// was printed in pieces; empty lines and the redraws of the progress stay
// out, its final value goes in; the lines of later runs follow.
TEST(ConsoleLog, EveryLineAfterItsStampAndAppended) {
  ScratchDir dir;
  // The log is found as other files are, without regard to case.
  std::string log = dir.at("RAZOZAZ.LOG");
  write_file(log, "an earlier run\n");
  CapturedStdout out;
  ASSERT_TRUE(plat_log_open(dir.at("razozaz.log").c_str()));
  plat_print("\n■ Archiving New Node List...");
  plat_print("done.\n■ Appling %s to %s: ", "temp/NODEDIFF.004", "temp/NODELIST.362");
  PlatProgress p;
  plat_progress_begin(&p);
  p.on_terminal = true;  // as on a terminal: every value is drawn
  for (int percent : {0, 50, 100}) plat_progress_show(&p, percent);
  plat_progress_end(&p);
  plat_print("\n    Complete!\n\n■ No files to Process.");
  plat_log_close();
  EXPECT_EQ("\n■ Archiving New Node List...done.\n■ Appling temp/NODEDIFF.004 to "
            "temp/NODELIST.362: 0%\b\b50%\b\b\b100%\n    Complete!\n\n■ No files to Process.",
            out.text());
  std::string s = stamp_pattern();
  EXPECT_TRUE(std::regex_match(read_file(log),
                               std::regex("an earlier run\n" + s +
                                          "■ Archiving New Node List\\.\\.\\.done\\.\n" + s +
                                          "■ Appling temp/NODEDIFF\\.004 to temp/NODELIST\\.362: "
                                          "100%\n" + s + "    Complete!\n" + s +
                                          "■ No files to Process\\.\n")))
      << read_file(log);
}

// A log that cannot be opened is said once on the console; printing goes on.
TEST(ConsoleLog, ALogThatCannotBeOpenedIsReportedOnce) {
  ScratchDir dir;
  std::string log = dir.at("missing/razozaz.log");
  CapturedStdout out;
  EXPECT_FALSE(plat_log_open(log.c_str()));
  plat_print("■ Moving nodelist...done.\n");
  plat_log_close();
  EXPECT_EQ("■ Could not open the log file " + log +
                " (No such file or directory); the run goes on without it.\n"
                "■ Moving nodelist...done.\n",
            out.text());
  EXPECT_FALSE(file_exists(log));
}

// Held output is shown at the release only when asked, however much
// there is (past the bound of memory it waits in a temporary file); the
// log gets it either way.
TEST(ConsoleHold, ShownOnlyWhenAskedAndLoggedEitherWay) {
  const std::string line(100, 'x');
  for (size_t lines : {size_t{3}, kPlatHoldInMemory / 50}) {
    for (bool show : {false, true}) {
      SCOPED_TRACE(std::to_string(lines) + (show ? " shown" : " dropped"));
      ScratchDir dir;
      std::string log = dir.at("razozaz.log");
      CapturedStdout out;
      plat_console_hold();
      ASSERT_TRUE(plat_log_open(log.c_str()));
      std::string printed;
      for (size_t i = 0; i < lines; ++i) {
        plat_print("%s %zu\n", line.c_str(), i);
        printed += line + " " + std::to_string(i) + "\n";
      }
      PlatProgress p;
      plat_progress_begin(&p);
      EXPECT_FALSE(p.on_terminal) << "held output draws the final value only";
      plat_progress_show(&p, 100);
      plat_progress_end(&p);
      plat_print("\n");
      printed += "100%\n";
      plat_log_close();
      plat_console_release(show);
      plat_print("after\n");
      EXPECT_EQ((show ? printed : "") + "after\n", out.text());
      std::string logged = read_file(log);
      EXPECT_EQ(lines + 1, static_cast<size_t>(std::count(logged.begin(), logged.end(), '\n')));
      EXPECT_NE(std::string::npos, logged.find("] 100%\n"));
    }
  }
}

}  // namespace
