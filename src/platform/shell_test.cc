#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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
    ASSERT_TRUE(plat_shell_quote(c.value, out, sizeof out)) << c.value;
    EXPECT_STREQ(out, c.quoted);
  }
  char small[6];
  EXPECT_TRUE(plat_shell_quote("a b", small, sizeof small));  // 'a b' and its zero: 6 bytes
  EXPECT_FALSE(plat_shell_quote("a bc", small, sizeof small));
  EXPECT_STREQ(small, "");
  EXPECT_FALSE(plat_shell_quote("'''", small, sizeof small));
  EXPECT_FALSE(plat_shell_quote("abcdef", small, sizeof small));
}

TEST(ShellQuoteTest, QuotedValuesComeBackFromTheShellByteForByte) {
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
    ASSERT_TRUE(plat_shell_quote(value.c_str(), quoted, sizeof quoted));
    ASSERT_TRUE(plat_shell_quote(out_path.c_str(), target, sizeof target));
    std::string command = std::string("printf %s ") + quoted + " > " + target;
    EXPECT_EQ(plat_run_command(command.c_str()), 0);
    EXPECT_EQ(read_file(out_path), value);
    EXPECT_FALSE(file_exists(dir.at("injected")));
  }
}

TEST(RunCommandTest, GivesTheExitStatusAndFlushesOutputFirst) {
  EXPECT_EQ(plat_run_command("exit 3"), 3);
  EXPECT_EQ(plat_run_command("kill -9 $$"), -1);

  // In a child whose standard output is a file (fully buffered), what was
  // printed before the command must stand before the command's output.
  ScratchDir dir;
  const std::string log = dir.at("log");
  fflush(stdout);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (freopen(log.c_str(), "w", stdout) == nullptr) _exit(2);
    printf("before ");
    plat_run_command("printf child");
    printf(" after");
    fflush(stdout);
    _exit(0);
  }
  int child = 0;
  ASSERT_EQ(waitpid(pid, &child, 0), pid);
  ASSERT_TRUE(WIFEXITED(child));
  EXPECT_EQ(WEXITSTATUS(child), 0);
  EXPECT_EQ(read_file(log), "before child after");
}

}  // namespace
