/*
 * Runs tables of templates and values through build_command, comparing the result code and the
 * finished line, and checks template_quoting on its own. A row goes from its table through
 * expect_cases into build_command, which quotes for the interpreter of the platform, so the
 * expected lines come in one table for /bin/sh and one for cmd.exe. template_quoting takes the
 * interpreter as an argument, so its rows for both run on either platform. Two further tests cover
 * length: a line at the limit of its buffer, and values that quoting makes longer than a path.
 */
#include "template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_info.h"
#include "scratch.h"

namespace {

// One call of build_command and what it must give. The marks are listed in the order of
// substitution, not in their order in the template: an unpack row puts ^s in first, a pack row ^d.
// Where result is not kCommandReady, line is "", since a refused build leaves no text behind.
struct TemplateCase {
  const char *what;
  const char *command_template;
  const char *first_mark;
  const char *first_value;
  const char *second_mark;
  const char *second_value;
  CommandBuild result;
  const char *line;
};

// The rows with ^d inside a value depend on the second search running over the text already made.
// With "in/a^d.zip" the first step gives x 'in/a^d.zip' ^d, quoted because ^ is outside the safe
// set. The first ^d now lies inside those quotes, so the second value goes in there, in the form
// that stays inside them, and the template's own ^d remains at the end of the line.
const TemplateCase kCases[] = {
    {"unpack order", "unzip -o ^s -d ^d.", kSourceMark, "in/ND.Z12", kDestinationMark,
     "temp/", kCommandReady, "unzip -o in/ND.Z12 -d temp/."},
    {"pack order: ^s before ^d in the template", "zip -j ^s ^d", kDestinationMark,
     "out/NL.ZIP", kSourceMark, "temp/NODELIST.12", kCommandReady,
     "zip -j temp/NODELIST.12 out/NL.ZIP"},
    {"^d before ^s in an unpack template", "unpack -to ^d ^s", kSourceMark, "in/ND.A12",
     kDestinationMark, "temp/", kCommandReady, "unpack -to temp/ in/ND.A12"},
    {"^s twice: only the first is replaced", "x ^s ^s ^d", kSourceMark, "a.zip",
     kDestinationMark, "t/", kCommandReady, "x a.zip ^s t/"},
    {"^S and ^D are ordinary text", "x ^S ^s ^D ^d", kSourceMark, "a", kDestinationMark,
     "t/", kCommandReady, "x ^S a ^D t/"},
    {"% in the template and in a value", "x %s%d ^s ^d %%", kSourceMark, "in/100%.zip",
     kDestinationMark, "t/", kCommandReady, "x %s%d in/100%.zip t/ %%"},
    {"an empty value is empty text", "unzip ^s -d ^d.", kSourceMark, "a.zip",
     kDestinationMark, "", kCommandReady, "unzip a.zip -d ."},
    {"a value outside the safe set is one quoted word", "unzip ^s -d ^d", kSourceMark,
     "in/nodediff.a12;touch HACKED", kDestinationMark, "my temp/", kCommandReady,
     "unzip 'in/nodediff.a12;touch HACKED' -d 'my temp/'"},
    {"DOS-style paths reach the archiver in native form", "unzip ^s -d ^d.", kSourceMark,
     "in\\ND.Z12", kDestinationMark, "temp\\", kCommandReady, "unzip in/ND.Z12 -d temp/."},
    {"a quote in a value", "x ^s ^d", kSourceMark, "it's", kDestinationMark, "t/",
     kCommandReady, "x 'it'\\''s' t/"},
    {"a value holding ^d takes the second value there", "x ^s ^d", kSourceMark,
     "in/a^d.zip", kDestinationMark, "t/", kCommandReady, "x 'in/at/.zip' ^d"},
    {"the second value inside the first stays inside its quotes", "x ^s ^d", kSourceMark,
     "in/a^d.zip", kDestinationMark, "my 'tmp'/", kCommandReady,
     "x 'in/amy '\\''tmp'\\''/.zip' ^d"},
    {"no first placeholder", "unzip -d ^d", kSourceMark, "a.zip", kDestinationMark, "t/",
     kCommandNoFirst, ""},
    {"no second placeholder", "unzip ^s", kSourceMark, "a.zip", kDestinationMark, "t/",
     kCommandNoSecond, ""},
    {"the second mark is not looked for before the first is put in", "x ^d ^s",
     kSourceMark, "a", kDestinationMark, "t/", kCommandReady, "x t/ a"},
    {"a mark right after the first value gets quotes of its own", "x ^s^d", kSourceMark,
     "a b", kDestinationMark, "my t/", kCommandReady, "x 'a b''my t/'"},
};

// Builds the line of each case and compares result and line.
void expect_cases(const TemplateCase *cases, size_t count) {
  // The vector copy turns the pointer and count into something a range loop can walk; the rows
  // hold just pointers to literals and a result code, so copying them is cheap.
  for (const TemplateCase &c : std::vector<TemplateCase>(cases, cases + count)) {
    // Filled beforehand, so that a refused row passes only if build_command itself empties the
    // line.
    char line[kTextSize] = "left over";
    EXPECT_EQ(c.result, build_command(c.command_template, c.first_mark, c.first_value,
                                      c.second_mark, c.second_value, line, sizeof line))
        << c.what;
    // Compared after refusals as well, where the expected text is empty.
    EXPECT_STREQ(c.line, line) << c.what;
  }
}

// build_command quotes for kPlatShell and takes no interpreter argument, so these rows can hold on
// just one kind of platform.
TEST(BuildCommand, Cases) {
  SKIP_ON_WINDOWS("these lines are quoted for /bin/sh; CmdCases holds cmd.exe's");
  // The count is taken here, where kCases is still an array; inside expect_cases it is a pointer,
  // and sizeof would give the pointer's size.
  expect_cases(kCases, sizeof kCases / sizeof kCases[0]);
}

#if defined(_WIN32)
// Values quoted for cmd.exe in native form; a value that cmd.exe would
// expand is never put in. The same ground as the /bin/sh cases, where
// cmd.exe has a counterpart.
const TemplateCase kCmdCases[] = {
    {"plain paths in native form", "unzip ^s -d ^d.", kSourceMark, "in/ND.Z12", kDestinationMark,
     "temp/", kCommandReady, "unzip in\\ND.Z12 -d temp\\."},
    {"operators stay inside double quotes", "copy ^s ^d", kSourceMark, "in/a&echo x>PWNED",
     kDestinationMark, "a|b", kCommandReady, "copy \"in\\a&echo x>PWNED\" \"a|b\""},
    {"a caret is literal inside them", "copy ^s ^d", kSourceMark, "a^b", kDestinationMark,
     "my temp/", kCommandReady, "copy \"a^b\" \"my temp\\\\\""},
    {"a percent sign is refused", "copy ^s ^d", kSourceMark, "in/100%.zip", kDestinationMark,
     "t/", kCommandNotLiteral, ""},
    {"an exclamation mark is refused", "copy ^s ^d", kSourceMark, "a", kDestinationMark, "t!/",
     kCommandNotLiteral, ""},
    {"the second value inside the first", "x ^s ^d", kSourceMark, "in/a^d.zip", kDestinationMark,
     "my tmp/", kCommandReady, "x \"in\\amy tmp\\.zip\" ^d"},
    {"a value holding ^d takes the second value there", "x ^s ^d", kSourceMark, "in/a^d.zip",
     kDestinationMark, "t/", kCommandReady, "x \"in\\at\\.zip\" ^d"},
    {"a quote in the second value inside the first is refused", "x ^s ^d", kSourceMark,
     "in/a^d.zip", kDestinationMark, "my \"tmp\"/", kCommandNotLiteral, ""},
    {"pack order: ^s before ^d in the template", "zip -j ^s ^d", kDestinationMark, "out/NL.ZIP",
     kSourceMark, "temp/NODELIST.12", kCommandReady, "zip -j temp\\NODELIST.12 out\\NL.ZIP"},
    {"^d before ^s in an unpack template", "unpack -to ^d ^s", kSourceMark, "in/ND.A12",
     kDestinationMark, "temp/", kCommandReady, "unpack -to temp\\ in\\ND.A12"},
    {"^s twice: only the first is replaced", "x ^s ^s ^d", kSourceMark, "a.zip",
     kDestinationMark, "t/", kCommandReady, "x a.zip ^s t\\"},
    {"^S and ^D are ordinary text", "x ^S ^s ^D ^d", kSourceMark, "a", kDestinationMark, "t/",
     kCommandReady, "x ^S a ^D t\\"},
    {"% in the template is kept as written", "x %s%d ^s ^d %%", kSourceMark, "a.zip",
     kDestinationMark, "t/", kCommandReady, "x %s%d a.zip t\\ %%"},
    {"an empty value is empty text", "unzip ^s -d ^d.", kSourceMark, "a.zip", kDestinationMark,
     "", kCommandReady, "unzip a.zip -d ."},
    {"DOS-style paths stay in native form", "unzip ^s -d ^d.", kSourceMark, "in\\ND.Z12",
     kDestinationMark, "temp\\", kCommandReady, "unzip in\\ND.Z12 -d temp\\."},
    {"a value outside the safe set is one quoted word", "unzip ^s -d ^d", kSourceMark,
     "in/nodediff.a12;touch HACKED", kDestinationMark, "my temp/", kCommandReady,
     "unzip \"in\\nodediff.a12;touch HACKED\" -d \"my temp\\\\\""},
    {"a single quote in a value is quoted too", "x ^s ^d", kSourceMark,
     "it's", kDestinationMark, "t/", kCommandReady, "x \"it's\" t\\"},
    {"a double quote in a value is refused", "x ^s ^d", kSourceMark, "a\"b", kDestinationMark,
     "t/", kCommandNotLiteral, ""},
    {"no first placeholder", "unzip -d ^d", kSourceMark, "a.zip", kDestinationMark, "t/",
     kCommandNoFirst, ""},
    {"no second placeholder", "unzip ^s", kSourceMark, "a.zip", kDestinationMark, "t/",
     kCommandNoSecond, ""},
    {"the second mark is not looked for before the first is put in", "x ^d ^s", kSourceMark,
     "a", kDestinationMark, "t/", kCommandReady, "x t\\ a"},
    {"a mark right after the first value gets quotes of its own", "x ^s^d", kSourceMark, "a b",
     kDestinationMark, "my t/", kCommandReady, "x \"a b\"\"my t\\\\\""},
};

TEST(BuildCommand, CmdCases) { expect_cases(kCmdCases, sizeof kCmdCases / sizeof kCmdCases[0]); }
#endif

// A line that fills its buffer is built; one more character is refused,
// never cut.
TEST(BuildCommand, LongestLineFitsAndOneMoreIsRefused) {
  // Letters alone need no quotes, so the value's length in the line is its own length and the sum
  // is exact.
  std::string value(249, 'a');  // "x " + value + " t/" is 254 characters
  char line[kTextSize];
  ASSERT_EQ(kCommandReady, build_command("x ^s ^d", kSourceMark, value.c_str(),
                                         kDestinationMark, "t/", line, sizeof line));
  // With the terminating null the line takes 255 bytes.
  EXPECT_EQ(254u, std::string(line).size());
  // At 250 characters the value still fits the buffer for a path, so the refusal comes from the
  // last step, writing the whole line of 255 characters.
  value += 'a';
  EXPECT_EQ(kCommandTooLong, build_command("x ^s ^d", kSourceMark, value.c_str(),
                                           kDestinationMark, "t/", line, sizeof line));
  // The buffer still held the line built before, so this shows that the failed call cleared it.
  EXPECT_STREQ("", line);
  // Too long for a path by itself: this is refused while the value is copied, before anything is
  // quoted or put in.
  std::string first_too_long(260, 'b');
  EXPECT_EQ(kCommandTooLong, build_command("x ^s ^d", kSourceMark, first_too_long.c_str(),
                                           kDestinationMark, "t/", line, sizeof line));
}

// Quoting can make a value longer than the 254 characters of a path: both
// values go into the line whole. /bin/sh's quoting writes each quote as
// four characters; cmd.exe's doubles the backslashes that end a value.
TEST(BuildCommand, QuotedValuesLongerThanAPathArePutInWhole) {
  const bool cmd = kPlatShell == kShellCmd;
  // Both forms stay within a path's 254 characters, 253 for cmd.exe and 250 for /bin/sh, so that
  // only the quoting makes them long. The space in "a b" is what forces quotes for cmd.exe.
  const std::string value = cmd ? "a b" + std::string(250, '\\') : std::string(250, '\'');
  std::string quoted;
  if (cmd) {
    // The 250 closing backslashes become 500, which makes 505 characters with "a b" and the two
    // quotes.
    quoted = "\"a b" + std::string(500, '\\') + "\"";
  } else {
    quoted = "'";
    // Closes the quotes, adds an escaped quote and opens them again; 250 of these and the outer
    // pair make 1002 characters.
    for (int i = 0; i < 250; ++i) quoted += "'\\''";
    quoted += "'";
  }
  // A buffer of kTextSize would be too small: the line comes to 2007 characters for /bin/sh and
  // 1013 for cmd.exe.
  char line[kPlatCommandSize] = "left over";
  ASSERT_EQ(kCommandReady, build_command("x ^s ^d", kSourceMark, value.c_str(), kDestinationMark,
                                         value.c_str(), line, sizeof line));
  EXPECT_EQ("x " + quoted + " " + quoted, std::string(line));
}

// Where the interpreter would take a placeholder's value inside its own
// quotes, the value's quotes would close them: such templates are refused.
TEST(TemplateQuoting, PlaceholdersInQuotesOrBehindAnEscapeAreFound) {
  // Some rows turn on one character. In 'a\'^s the backslash is plain text inside single quotes,
  // so the next quote closes them and ^s is bare. In "a\"^s" the quote is escaped and the mark is
  // still inside. For cmd.exe, ^^s counts as an escaped placeholder, while ^"^s escapes the quote
  // and leaves ^s bare. Where a quote is left open before a mark, the scan stops at the mark, so
  // kMarkQuoted is the result and not kQuoteLeftOpen.
  struct Case {
    PlatShellKind shell;
    const char *command_template;
    TemplateQuoting quoting;
  } cases[] = {
      {kShellPosix, "unzip -o -j -qq ^s -d ^d.", kMarksBare},
      {kShellPosix, "s=$(realpath ^s) && cd ^d. && arc xo \"$s\"", kMarksBare},
      {kShellPosix, "arj c -y ^d -z^s", kMarksBare},
      {kShellPosix, "echo 'done' \"here\" ^s ^d \\\"", kMarksBare},
      {kShellPosix, "x \"it's\" ^s ^d", kMarksBare},
      {kShellPosix, "unzip -o \"^s\" -d ^d", kMarkQuoted},
      {kShellPosix, "unzip -o '^s' -d ^d", kMarkQuoted},
      {kShellPosix, "unzip -o ^s -d \"^d.\"", kMarkQuoted},
      {kShellPosix, "unzip -o \"in ^s\" -d ^d", kMarkQuoted},
      {kShellPosix, "unzip -o \"^s -d ^d", kMarkQuoted},
      {kShellPosix, "unzip -o ^s -d ^d'", kQuoteLeftOpen},
      {kShellPosix, "unzip -o \\^s -d ^d", kMarkQuoted},
      {kShellPosix, "unzip \"\\^s\" -d ^d", kMarkQuoted},
      {kShellPosix, "unzip \"a\\\"^s\" -d ^d", kMarkQuoted},
      {kShellPosix, "unzip 'a\\'^s -d ^d", kMarksBare},
      {kShellPosix, "x \"$(realpath ^s)\" ^d", kMarkQuoted},
      {kShellCmd, "unzip -o ^s -d ^d.", kMarksBare},
      {kShellCmd, "unzip -o '^s' -d ^d", kMarksBare},
      {kShellCmd, "unzip -o \"^s\" -d ^d", kMarkQuoted},
      {kShellCmd, "unzip -o ^^s -d ^d", kMarkQuoted},
      {kShellCmd, "unzip -o ^\"^s -d ^d", kMarksBare},
      {kShellCmd, "unzip -o ^s -d ^d\"", kQuoteLeftOpen},
  };
  for (const Case &c : cases) {
    // The rows carry no description, so a failure is told apart by its template.
    SCOPED_TRACE(c.command_template);
    EXPECT_EQ(c.quoting, template_quoting(c.shell, c.command_template));
  }
  // The same refusal seen through build_command. Double quotes count for both interpreters, so
  // this part needs no separate form for Windows.
  char line[kTextSize] = "left over";
  EXPECT_EQ(kCommandQuotedMark, build_command("unzip \"^s\" -d ^d", kSourceMark, "a.zip",
                                              kDestinationMark, "t/", line, sizeof line));
  EXPECT_STREQ("", line);
}

}  // namespace
