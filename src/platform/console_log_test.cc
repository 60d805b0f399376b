// The log that every printed line also goes to, and the output a quiet
// run holds back.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "captured_stdout.h"
#include "console.h"
#include "file_text.h"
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

// The UTF-16 form of the log: each character one unit (two beyond the
// first plane), each line feed CR LF, what is no UTF-8 a '?'.
TEST(ConsoleLog, Utf16FormOfEachCharacter) {
  struct Case {
    std::string text, form;
  } cases[] = {
      {"", ""},
      {"A\n", std::string("A\0\r\0\n\0", 6)},
      {"\xE2\x96\xA0 \xC3\xA9", std::string("\xA0\x25 \0\xE9\0", 6)},  // ■ é
      {"\xF0\x9F\x98\x80", std::string("\x3D\xD8\x00\xDE", 4)},  // U+1F600
      {"\xFFz", std::string("?\0z\0", 4)},
      {"\xE2\x96", std::string("?\0?\0", 4)},                                // cut short
      {"\xC0\x80", std::string("?\0?\0", 4)},                                // overlong
      {"\xED\xA0\x80", std::string("?\0?\0?\0", 6)},                         // a surrogate
      {"\xE0\xA0\x80", std::string("\0\x08", 2)},                // U+0800, least of three bytes
      {"\xF0\x90\x80\x80", std::string("\0\xD8\0\xDC", 4)},      // U+10000, least of four
      {"\xF4\x8F\xBF\xBF", std::string("\xFF\xDB\xFF\xDF", 4)},  // U+10FFFF, the last
      {"\xE0\x9F\xBF", std::string("?\0?\0?\0", 6)},             // overlong of three bytes
      {"\xF0\x8F\xBF\xBF", std::string("?\0?\0?\0?\0", 8)},    // overlong of four bytes
      {"\xF4\x90\x80\x80", std::string("?\0?\0?\0?\0", 8)},    // past U+10FFFF
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    char out[64];
    long n = plat_log_utf16(c.text.data(), c.text.size(), out, sizeof out);
    ASSERT_GE(n, 0);
    EXPECT_EQ(c.form, std::string(out, static_cast<size_t>(n)));
    EXPECT_LE(static_cast<size_t>(n), 4 * c.text.size());
    if (n > 0) {
      EXPECT_EQ(-1, plat_log_utf16(c.text.data(), c.text.size(), out, static_cast<size_t>(n) - 1));
    }
  }
}

// A new log, or an empty one, is in this system's form, which on Windows
// is UTF-16 after one byte-order mark; later runs append in the same form.
TEST(ConsoleLog, ANewLogIsInThisSystemsFormAndKeepsIt) {
  for (bool empty_first : {false, true}) {
    SCOPED_TRACE(empty_first ? "an empty file" : "no file");
    ScratchDir dir;
    std::string log = dir.at("razozaz.log");
    if (empty_first) write_file(log, "");
    CapturedStdout out;
    for (const char *line : {"■ Installed nodelist/NODELIST.004.\n", "■ Nothing new.\n"}) {
      ASSERT_TRUE(plat_log_open(log.c_str()));
      plat_print("%s", line);
      plat_log_close();
    }
    std::string bytes = read_file(log);
    std::string s = stamp_pattern();
    EXPECT_TRUE(std::regex_match(text_from_log(bytes),
                                 std::regex(s + "■ Installed nodelist/NODELIST\\.004\\.\n" + s +
                                            "■ Nothing new\\.\n")))
        << text_from_log(bytes);
    if (kPlatLogInUtf16) {
      ASSERT_GE(bytes.size(), 4u);
      EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
      EXPECT_EQ(std::string::npos, bytes.find("\xFF\xFE", 2)) << "a second mark";
      EXPECT_NE(std::string::npos, bytes.find(std::string("\xA0\x25 \0", 4)));
      EXPECT_NE(std::string::npos, bytes.find(std::string(".\0\r\0\n\0", 6)));
    } else {
      EXPECT_EQ(text_from_log(bytes), bytes);
    }
  }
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
        plat_print("%s %lu\n", line.c_str(), static_cast<unsigned long>(i));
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
      std::string logged = text_from_log(read_file(log));
      EXPECT_EQ(lines + 1, static_cast<size_t>(std::count(logged.begin(), logged.end(), '\n')));
      EXPECT_NE(std::string::npos, logged.find("] 100%\n"));
    }
  }
}

}  // namespace
