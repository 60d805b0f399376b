#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "captured_stdout.h"
#include "scratch.h"
#include "shell.h"

namespace {

TEST(ShellQuoteTest, PlainValuesStayOthersAreQuoted) {
  struct Case {
    const char *value;
    const char *quoted;
  };
  const std::vector<Case> cases = {
      {"NODELIST.126", "NODELIST.126"},
      {"/var/fido/in-bound/a_b:c@d%e+f=g,h", "/var/fido/in-bound/a_b:c@d%e+f=g,h"},
      {"", "''"},
      {"two words", "'two words'"},
      {"it's", "'it'\\''s'"},
      {"~user", "'~user'"},
      {"*.txt", "'*.txt'"},
  };
  for (const Case &c : cases) {
    char out[64];
    ASSERT_EQ(plat_quote_for(kShellPosix, c.value, out, sizeof out), kQuoteDone) << c.value;
    EXPECT_STREQ(out, c.quoted);
  }
  char small[6];
  EXPECT_EQ(plat_quote_for(kShellPosix, "a b", small, sizeof small), kQuoteDone);  // 'a b' and its zero: 6 bytes
  EXPECT_EQ(plat_quote_for(kShellPosix, "a bc", small, sizeof small), kQuoteTooLong);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(plat_quote_for(kShellPosix, "'''", small, sizeof small), kQuoteTooLong);
  EXPECT_EQ(plat_quote_for(kShellPosix, "abcdef", small, sizeof small), kQuoteTooLong);
}

TEST(ShellQuoteTest, CmdQuotesInDoubleQuotesAndRefusesWhatItWouldExpand) {
  struct Case {
    const char *value;
    PlatQuote result;
    const char *word;    // as one word
    const char *inside;  // inside a quoted word
  };
  const std::vector<Case> cases = {
      {"C:\\FIDO\\NODELIST.126", kQuoteDone, "C:\\FIDO\\NODELIST.126", "C:\\FIDO\\NODELIST.126"},
      {"a&echo x>PWNED", kQuoteDone, "\"a&echo x>PWNED\"", "a&echo x>PWNED"},
      {"a|b", kQuoteDone, "\"a|b\"", "a|b"},
      {"a^b", kQuoteDone, "\"a^b\"", "a^b"},
      {"a,b;c=d", kQuoteDone, "\"a,b;c=d\"", "a,b;c=d"},
      {"a,b", kQuoteDone, "\"a,b\"", "a,b"},
      {"a=b", kQuoteDone, "\"a=b\"", "a=b"},
      {"my dir\\", kQuoteDone, "\"my dir\\\\\"", "my dir\\"},
      {"", kQuoteDone, "\"\"", ""},
      {"100%", kQuoteNotLiteral, "", ""},
      {"%PATH%", kQuoteNotLiteral, "", ""},
      {"a!b", kQuoteNotLiteral, "", ""},
      {"a\"b", kQuoteNotLiteral, "", ""},
      {"a\nb", kQuoteNotLiteral, "", ""},
  };
  for (const Case &c : cases) {
    char out[64] = "junk";
    EXPECT_EQ(plat_quote_for(kShellCmd, c.value, out, sizeof out), c.result) << c.value;
    EXPECT_STREQ(out, c.word) << c.value;
    EXPECT_EQ(plat_quote_inside_for(kShellCmd, c.value, out, sizeof out), c.result) << c.value;
    EXPECT_STREQ(out, c.inside) << c.value;
  }
  char small[6];
  EXPECT_EQ(plat_quote_for(kShellCmd, "a b c", small, sizeof small), kQuoteTooLong);
  EXPECT_STREQ(small, "");
}

TEST(ShellQuoteTest, QuotedValuesComeBackFromTheShellByteForByte) {
  SKIP_ON_WINDOWS("runs the values through /bin/sh");
  ScratchDir dir;
  const std::string out_path = dir.at("out");
  const std::vector<std::string> values = {
      "plain.txt",
      "",
      "a b  c",
      "x; touch " + dir.at("injected"),
      "$(touch " + dir.at("injected") + ")",
      "`touch " + dir.at("injected") + "`",
      "'",
      "''quoted''",
      "\"double\"",
      "back\\slash\\",
      "line\nbreak\n",
      "\t|&<>*?[]{}!#~$HOME",
      "-n",
      "caf\xC3\xA9 \xFE\xFF\x80",
  };
  for (const std::string &value : values) {
    SCOPED_TRACE(value);
    char quoted[512];
    char target[512];
    ASSERT_EQ(plat_shell_quote(value.c_str(), quoted, sizeof quoted), kQuoteDone);
    ASSERT_EQ(plat_shell_quote(out_path.c_str(), target, sizeof target), kQuoteDone);
    std::string command = std::string("printf %s ") + quoted + " > " + target;
    EXPECT_EQ(plat_run_command(command.c_str()), 0);
    EXPECT_EQ(read_file(out_path), value);
    EXPECT_FALSE(file_exists(dir.at("injected")));
  }
}

#if defined(_WIN32)
// cmd.exe's counterpart of the test above: cmd.exe has no printf, so each
// value is the name of a file that copy makes. Values that cannot name a
// file on Windows (< > : " | ? * and line ends) and those cmd.exe cannot
// take literally (% and !) are left out.
TEST(ShellQuoteTest, QuotedValuesReachCmdAsOneLiteralWord) {
  ScratchDir dir;
  dir.enter();
  write_file("source.txt", "copied\n");
  const std::vector<std::string> values = {
      "plain.txt",
      "a b  c",
      "x&mkdir injected",
      "x & mkdir injected",
      "x;mkdir injected",
      "x,y=z",
      "a^b",
      "a^^b",
      "(x) & mkdir injected",
      "'it's'",
      "@[]{}~#$+`",
      "caf\xC3\xA9",
  };
  for (const std::string &value : values) {
    SCOPED_TRACE(value);
    char quoted[512];
    ASSERT_EQ(plat_shell_quote(value.c_str(), quoted, sizeof quoted), kQuoteDone);
    std::string command = std::string("copy /y source.txt ") + quoted + " >NUL";
    EXPECT_EQ(plat_run_command(command.c_str()), 0);
    // The name as UTF-8, which the narrow file functions here do not take.
    const std::filesystem::path made = std::filesystem::u8path(value);
    EXPECT_TRUE(holds_entry(".", value));
    std::ifstream in(made, std::ios::binary);
    EXPECT_EQ("copied\n", std::string(std::istreambuf_iterator<char>(in), {}));
    in.close();
    EXPECT_FALSE(file_exists("injected"));
    EXPECT_TRUE(std::filesystem::remove(made));
  }
}
#endif

// A program in a directory whose name holds a blank, quoted, with a quoted
// argument: cmd.exe keeps both pairs of quotes only when the whole line is
// given to it with /s in outer quotes.
TEST(RunCommandTest, QuotedProgramInADirectoryWithABlankGetsItsQuotedArgument) {
  ScratchDir dir;
  make_dir(dir.at("my tools"));
  std::string program = dir.at(kPlatShell == kShellCmd ? "my tools/put.cmd" : "my tools/put");
  std::string out = dir.at("my tools/out.txt");
  if (kPlatShell == kShellCmd) {
    write_file(program, "@echo %~1>\"%~dp0out.txt\"\r\n");
  } else {
    write_file(program, "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$(dirname \"$0\")/out.txt\"\n");
    ASSERT_EQ(0, change_mode(program, 0755));
  }
  char quoted_program[512];
  char quoted_argument[64];
  ASSERT_EQ(kQuoteDone, plat_shell_quote(native_path(program).c_str(), quoted_program,
                                         sizeof quoted_program));
  ASSERT_EQ(kQuoteDone, plat_shell_quote("two  words", quoted_argument, sizeof quoted_argument));
  ASSERT_EQ('"' == plat_shell_quote_mark() ? '"' : '\'', quoted_program[0]);
  EXPECT_EQ(0, plat_run_command((std::string(quoted_program) + " " + quoted_argument).c_str()));
  EXPECT_EQ(kPlatShell == kShellCmd ? "two  words\r\n" : "two  words\n", read_file(out));
}

TEST(RunCommandTest, GivesTheExitStatusAndFlushesOutputFirst) {
  EXPECT_EQ(plat_run_command("exit 3"), 3);
  // A command ended by a signal has no exit status.
  if (kPlatShell != kShellCmd) {
    EXPECT_EQ(plat_run_command("kill -9 $$"), -1);
  }

  // With standard output in a file (fully buffered), what was printed
  // before the command must stand before the command's own output.
  CapturedStdout out;
  printf("before ");
  plat_run_command("echo child");
  printf(" after");
  EXPECT_EQ(out.text(), "before child\n after");
}

}  // namespace

namespace {

#if !defined(_WIN32)
// Tells whether the process pid has ended: it is gone, or a zombie that
// no one has reaped yet (in a container the first process may not reap).
bool has_ended(long pid) {
  if (plat_os_process_gone(pid)) return true;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && stat.empty()) return plat_os_process_gone(pid);
  size_t after_name = stat.rfind(')');
  return after_name != std::string::npos && stat.compare(after_name, 3, ") Z") == 0;
}
#endif

#if defined(_WIN32)
// Thirty seconds of waiting: ping waits a second between its replies.
const char kSleep30[] = "ping -n 31 127.0.0.1 >NUL";
#endif

// A command that waits for its input, or sleeps, is ended at the time
// limit together with what it started; one that reads gets no input.
TEST(RunLimitedTest, EndsACommandAtTheTimeLimitAndGivesItNoInput) {
  struct Case {
    std::string command;
    PlatRunEnd end;
  };
#if defined(_WIN32)
  // cmd.exe cannot close its own output, as the third /bin/sh case does.
  const std::vector<Case> cases = {
      {kSleep30, kRunTimedOut},
      {std::string("start /b ") + kSleep30 + " & " + kSleep30, kRunTimedOut},
      {"set /p answer=& if defined answer (exit 5) else exit 4", kRunExited},
  };
#else
  const std::vector<Case> cases = {
      {"sleep 30", kRunTimedOut},
      {"sleep 30 & wait", kRunTimedOut},
      {"exec >&-; sleep 30", kRunTimedOut},
      {"read answer; exit 4", kRunExited},
  };
#endif
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    CapturedStdout out;
    auto start = std::chrono::steady_clock::now();
    PlatRunOutcome ran = plat_run_limited(c.command.c_str(), {1, 1024, nullptr});
    auto took = std::chrono::steady_clock::now() - start;
    out.text();
    EXPECT_EQ(c.end, ran.end);
    if (c.end == kRunExited) {
      EXPECT_EQ(4, ran.status);
    }
    EXPECT_LT(took, std::chrono::seconds(5));
  }
  // What the command started in the background is ended with it.
  ScratchDir dir;
  PlatRunOutcome ran;
#if defined(_WIN32)
  // The started command would write its file two seconds later: the
  // whole job is ended at the limit, so it never does.
  dir.enter();
  std::string command = std::string("start /b cmd.exe /d /c \"ping -n 3 127.0.0.1 >NUL & echo "
                                    "late>late.txt\" & ") +
                        kSleep30;
  {
    CapturedStdout out;
    ran = plat_run_limited(command.c_str(), {1, 1024, nullptr});
  }
  EXPECT_EQ(kRunTimedOut, ran.end);
  plat_os_sleep_ms(4000);
  EXPECT_FALSE(file_exists("late.txt")) << "the started command still ran";
#else
  std::string started = dir.at("started");
  std::string command = "sleep 30 & echo $! > " + started + "; wait";
  {
    CapturedStdout out;
    ran = plat_run_limited(command.c_str(), {1, 1024, nullptr});
  }
  EXPECT_EQ(kRunTimedOut, ran.end);
  long pid = std::stol(read_file(started));
  bool ended = false;
  for (int i = 0; i < 50 && !ended; ++i) {
    ended = has_ended(pid);
    if (!ended) plat_os_sleep_ms(20);
  }
  EXPECT_TRUE(ended) << "sleep " << pid << " still runs";
#endif
}

#if defined(_WIN32)
// A command reads nothing even where this process has input waiting: its
// input is the null device, not this process's.
TEST(RunLimitedTest, TheCommandGetsNoneOfThisProcesssInput) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
  DWORD wrote = 0;
  ASSERT_TRUE(WriteFile(write_end, "y\r\n", 3, &wrote, nullptr));
  CloseHandle(write_end);
  HANDLE saved = GetStdHandle(STD_INPUT_HANDLE);
  ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, read_end));
  PlatRunOutcome ran = plat_run_limited("set /p answer=& if defined answer (exit 5) else exit 4",
                                        {5, 1024, nullptr});
  SetStdHandle(STD_INPUT_HANDLE, saved);
  CloseHandle(read_end);
  EXPECT_EQ(kRunExited, ran.end);
  EXPECT_EQ(4, ran.status);
}
#else
// A command reads nothing even where this process has input waiting.
TEST(RunLimitedTest, TheCommandGetsNoneOfThisProcesssInput) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  ASSERT_EQ(2, write(fds[1], "y\n", 2));
  close(fds[1]);
  int saved = dup(STDIN_FILENO);
  ASSERT_GE(dup2(fds[0], STDIN_FILENO), 0);
  close(fds[0]);
  PlatRunOutcome ran = plat_run_limited("read answer && exit 5; exit 4", {5, 1024, nullptr});
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(kRunExited, ran.end);
  EXPECT_EQ(4, ran.status);
}
#endif

// A line end that comes in two reads, its CR in one and its LF in the
// next, is passed on as one line end on Windows, where a command's CR LF
// becomes the text's line feed; a CR alone stays a CR. POSIX passes the
// bytes as they come.
TEST(RunLimitedTest, ALineEndInTwoReadsIsOneLineEnd) {
#if defined(_WIN32)
  ScratchDir dir;
  write_file(dir.at("cr.txt"), "a\r");
  write_file(dir.at("lf.txt"), "\nb\rc\r\n");
  std::string line = "type \"" + native_path(dir.at("cr.txt")) +
                     "\" & ping -n 2 127.0.0.1 >NUL & type \"" + native_path(dir.at("lf.txt")) + "\"";
  const char *expected = "a\nb\rc\n";
#else
  std::string line = "printf 'a\\r'; sleep 1; printf '\\nb\\rc\\r\\n'";
  const char *expected = "a\r\nb\rc\r\n";
#endif
  CapturedStdout out;
  PlatRunOutcome ran = plat_run_limited(line.c_str(), {10, 1000, nullptr});
  EXPECT_EQ(kRunExited, ran.end);
  EXPECT_EQ(expected, out.text());
}

// Output beyond the cap is dropped, the command still runs to its end,
// and what it printed last before it ended is not lost under the cap.
TEST(RunLimitedTest, PassesOutputUpToTheCap) {
#if defined(_WIN32)
  const char *flood =
      "(for /l %i in (1,1,5000) do @echo Truncate to 8 y/n?) & exit 2";
  const char *both = "echo out& echo err>&2";
#else
  const char *flood = "yes 'Truncate to 8 (y/n)?' | head -c 100000; exit 2";
  const char *both = "echo out; echo err >&2";
#endif
  {
    CapturedStdout out;
    PlatRunOutcome ran = plat_run_limited(flood, {10, 1000, nullptr});
    std::string text = out.text();
    EXPECT_EQ(kRunExited, ran.end);
    EXPECT_EQ(2, ran.status);
    EXPECT_TRUE(ran.output_cut);
    EXPECT_EQ(1000u, text.size());
  }
  CapturedStdout out;
  PlatRunOutcome ran = plat_run_limited(both, {10, 1000, nullptr});
  EXPECT_EQ("out\nerr\n", out.text());
  EXPECT_FALSE(ran.output_cut);
  EXPECT_EQ(0, ran.status);
}

}  // namespace
