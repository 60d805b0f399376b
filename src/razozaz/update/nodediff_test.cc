#include "nodediff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "captured_stdout.h"
#include "config_info.h"
#include "crc16_kernels.h"
#include "disk.h"
#include "file_lines.h"
#include "fs.h"
#include "line_read.h"
#include "nodelist_fixture.h"
#include "scratch.h"
#include "text.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The lines after the header. Tests name them by index from 0, so once a script has replaced the
// header, C1 copies kBody[0] and C6 copies them all.
const std::vector<std::string> kBody = {
    "Zone,1,North_America,Somewhere_City,Zone_Coordinator,1-555-555-0100,9600,CM,XA",
    "Host,100,Lakeside_Net,Lakeside,Net_Coordinator,1-555-555-0101,9600,XA",
    "Hub,200,Lakeside_Hub,Lakeside,Hub_Operator,1-555-555-0102,9600,XA",
    ",1,First_Point,Lakeside,First_Sysop,1-555-555-0103,9600,XA",
    ",2,Second_Point,Lakeside,Second_Sysop,1-555-555-0104,9600,XA",
    ",3,Third_Point,Lakeside,Third_Sysop,1-555-555-0105,9600,XA",
};

// What one run gave: the result code and all it printed.
struct Outcome {
  int result;
  std::string out;
};

// The first line of a list as stored.
std::string first_line(const std::string &list) { return list.substr(0, list.find('\n') + 1); }

// The text without its CR bytes.
std::string without_cr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// A diff that replaces old_list's header by the day-12 header whose CRC is
// that of new_body, then runs commands over the old list's remaining lines.
std::string script_diff(const std::string &old_list, const std::string &new_body,
                        const std::string &commands) {
  // The old list's own first line must open the diff, or nodediff stops with kWrongDiff. D1 then
  // drops the old header and A1 puts the new one in its place, which leaves the commands to start
  // at kBody[0].
  return first_line(old_list) + "D1\r\nA1\r\n" + nodelist_header(12, 1996, crc_of(new_body)) +
         commands;
}

// The list that script_diff's diff should make.
std::string script_result(const std::string &new_body) {
  return nodelist_header(12, 1996, crc_of(new_body)) + new_body;
}

// The body made of some of kBody's lines, by index.
std::string body_of(const std::vector<int> &indexes) {
  std::vector<std::string> lines;
  for (int i : indexes) lines.push_back(kBody[static_cast<size_t>(i)]);
  return crlf_lines(lines);
}

class NodediffTest : public ::testing::Test {
 protected:
  ConfigInfo settings_ = {};  // the settings the application runs with
  void SetUp() override {
    temp_ = dir_.path() + "/";
    ASSERT_TRUE(copy_text(settings_.TempDirectory, sizeof settings_.TempDirectory, temp_.c_str()));
    ASSERT_TRUE(copy_text(settings_.NewNodeListName, sizeof settings_.NewNodeListName, "NODELIST"));
    settings_.SharedFileTimeOut = 1;
    list_path_ = temp_ + "NODELIST.5";
    diff_path_ = temp_ + "NODEDIFF.12";
    old_list_ = make_nodelist(5, 1996, kBody);
  }
  void TearDown() override { plat_disk_reset(); }

  // Runs nodediff on the two paths and captures what it prints.
  Outcome run() {
    CapturedStdout out;
    int result = nodediff(settings_, list_path_.c_str(), diff_path_.c_str());
    return {result, out.text()};
  }
  // Writes list and diff, then runs nodediff on them.
  Outcome apply(const std::string &list, const std::string &diff) {
    write_file(list_path_, list);
    write_file(diff_path_, diff);
    return run();
  }

  // The status line of the edit up to its last percentage.
  std::string applying(int percent) const {
    return "■ Appling " + diff_path_ + " to " + list_path_ + ": " + std::to_string(percent) +
           "%";
  }
  // The output up to the check of the new list.
  std::string checking(int percent) const {
    return applying(percent) + "\n    Checking New Node List...\n";
  }
  // The day-numbered name the new list gets.
  std::string new_list() const { return temp_ + "NODELIST.12"; }
  // The temp file the new list is written to.
  std::string temp_file() const { return temp_ + "nodelist.tmp"; }

  // Both inputs still there, no day-numbered list made.
  void expect_nothing_applied() const {
    EXPECT_TRUE(file_exists(list_path_));
    EXPECT_TRUE(file_exists(diff_path_));
    EXPECT_FALSE(file_exists(new_list()));
  }

  ScratchDir dir_;
  std::string temp_;
  std::string list_path_;
  std::string diff_path_;
  std::string old_list_;
};

TEST_F(NodediffTest, AppliesADiffWithCopiesDeletionsAndAdditions) {
  // Index 2 is changed and index 4 is replaced by another line, which leaves unchanged lines
  // before, between and after them to be copied.
  std::vector<std::string> changed = kBody;
  changed[2] = "Hub,200,Lakeside_Hub,Lakeside,New_Hub_Operator,1-555-555-0199,9600,XA";
  changed.erase(changed.begin() + 4);
  changed.insert(changed.begin() + 4, ",7,Seventh_Point,Lakeside,Seventh,-Unpublished-,300");
  std::string new_list_bytes = make_nodelist(12, 1996, changed);
  std::string diff = make_nodediff(old_list_, new_list_bytes);
  // No line of the body begins with C, D or A, so each of these can only match a command. Without
  // this check a diff that replaced everything would pass and leave copying untested.
  for (const char *command : {"\nC", "\nD", "\nA"}) EXPECT_THAT(diff, HasSubstr(command));

  Outcome o = apply(old_list_, diff);

  EXPECT_EQ(o.result, kDiffApplied);
  EXPECT_EQ(o.out, checking(100) + "    Complete!\n");
  EXPECT_EQ(read_file(new_list()), new_list_bytes);
  // The output had a work file of its own, and after a success nothing may remain under the name
  // kept for failed outputs.
  EXPECT_FALSE(file_exists(temp_file()));
  EXPECT_TRUE(file_exists(list_path_));
  EXPECT_TRUE(file_exists(diff_path_));
}

// A line counts once however many reads it takes. If the pieces of the 1000-byte line were counted
// as lines, the C and D counts would run out too early and the later change would hit the wrong
// line.
TEST_F(NodediffTest, LongLinesAreCountedAndCopiedWhole) {
  std::vector<std::string> old_lines = kBody;
  old_lines.insert(old_lines.begin() + 2, ",9,Long_Point," + std::string(1000, 'x'));
  std::string old_list = make_nodelist(5, 1996, old_lines);
  std::vector<std::string> new_lines = old_lines;
  new_lines[5] = ",4,Changed_Point,Lakeside,Fourth_Sysop,1-555-555-0103,9600,XA";
  new_lines.push_back(",8,Long_Added," + std::string(1000, 'y'));
  std::string new_list_bytes = make_nodelist(12, 1996, new_lines);

  Outcome o = apply(old_list, make_nodediff(old_list, new_list_bytes));

  EXPECT_EQ(o.result, kDiffApplied) << o.out;
  EXPECT_EQ(read_file(new_list()), new_list_bytes);
}

TEST_F(NodediffTest, ListWithCrLfAndDiffWithBareLf) {
  std::vector<std::string> changed = kBody;
  changed[1] = "Host,100,Lakeside_Net,Lakeside,Other_Coordinator,1-555-555-0101,9600,XA";
  std::string new_list_bytes = make_nodelist(12, 1996, changed);

  // Only the diff loses its CRs here. The first lines must still match, and the added line, bare
  // in the diff, must come out with CR LF, or both the bytes and the CRC would differ.
  Outcome o = apply(old_list_, without_cr(make_nodediff(old_list_, new_list_bytes)));

  EXPECT_EQ(o.result, kDiffApplied) << o.out;
  EXPECT_EQ(read_file(new_list()), new_list_bytes);
}

TEST_F(NodediffTest, ReplacesAFileThatBearsTheNewName) {
  // Putting the new list in place must replace this file whole, not fail because the name is
  // taken.
  write_file(new_list(), "an older file of the same name\r\n");
  std::string new_list_bytes = make_nodelist(12, 1996, kBody);

  Outcome o = apply(old_list_, make_nodediff(old_list_, new_list_bytes));

  EXPECT_EQ(o.result, kDiffApplied) << o.out;
  EXPECT_EQ(read_file(new_list()), new_list_bytes);
}

struct ScriptCase {
  const char *name;
  // These run after the header has been replaced, so the first C or D applies to kBody[0].
  std::string commands;
  std::string body;  // what the new list holds after its header
};

// Names a case in failure messages.
void PrintTo(const ScriptCase &c, std::ostream *os) { *os << c.name; }

// Adds the script table to the fixture, so each row runs with fresh files and settings.
class NodediffScriptTest : public NodediffTest,
                           public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(NodediffScriptTest, MakesTheExpectedList) {
  const ScriptCase &c = GetParam();
  Outcome o = apply(old_list_, script_diff(old_list_, c.body, c.commands));
  // The header carries the CRC of c.body, so result 0 already says that the commands made that
  // body; comparing the bytes also covers the header.
  EXPECT_EQ(o.result, kDiffApplied) << o.out;
  EXPECT_EQ(read_file(new_list()), script_result(c.body));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, NodediffScriptTest,
    ::testing::Values(
        ScriptCase{"CopyAll", "C6\r\n", body_of({0, 1, 2, 3, 4, 5})},
        ScriptCase{"CountZero", "C0\r\nD0\r\nC2\r\n", body_of({0, 1})},
        ScriptCase{"CountNegative", "C-3\r\nD-1\r\nC2\r\n", body_of({0, 1})},
        ScriptCase{"CountMissing", "C\r\nD\r\nCx\r\nC2\r\n", body_of({0, 1})},
        ScriptCase{"BlanksThenDigitsThenLetters", "C \t 2lines\r\nD1\r\nC1\r\n",
                   body_of({0, 1, 3})},
        ScriptCase{"PlusSign", "C+2\r\n", body_of({0, 1})},
        ScriptCase{"CountEndsWithItsLine", "C1\r\nC\r\n 7\r\n", body_of({0})},
        ScriptCase{"CommandsWithBareLf", "C1\nD1\nC1\nA1\nnew\n", body_of({0, 2}) + "new\r\n"},
        ScriptCase{"AddCountZeroReadsCommandsAgain", "A0\r\nA-2\r\nC1\r\n", body_of({0})},
        ScriptCase{"AddTakesCommandsAsData", "A2\r\nnew line\r\nC3\r\n",
                   "new line\r\nC3\r\n"},
        ScriptCase{"AddPastTheEndOfTheDiff", "C1\r\nA5\r\nlast\r\n",
                   body_of({0}) + "last\r\n"},
        ScriptCase{"CopyPastTheEndOfTheList", "C99\r\nA1\r\nafter\r\n",
                   body_of({0, 1, 2, 3, 4, 5}) + "after\r\n"},
        ScriptCase{"HugeCopyFinishes", "C2000000000\r\n", body_of({0, 1, 2, 3, 4, 5})},
        ScriptCase{"HugeDeleteFinishes", "D2000000000\r\nA2000000000\r\nz\r\n", "z\r\n"},
        ScriptCase{"CountPast32Bits", "C99999999999999999999\r\n",
                   body_of({0, 1, 2, 3, 4, 5})},
        ScriptCase{"DiffEndsEarly", "D2\r\nC1\r\n", body_of({2})},
        ScriptCase{"CommandLineLongerThanTheBuffer",
                   "C2" + std::string(600, ' ') + "trailing words\r\nD1\r\nC1\r\n",
                   body_of({0, 1, 3})},
        ScriptCase{"LongDataLine", "A1\r\n" + std::string(700, 'q') + "\r\nC1\r\n",
                   std::string(700, 'q') + "\r\n" + body_of({0})}),
    [](const ::testing::TestParamInfo<ScriptCase> &info) { return info.param.name; });

// A diff of many commands, longer than two buffers, so that command lines
// fall across the edges of the diff's buffer: the new list comes out whole.
TEST_F(NodediffTest, CommandsAcrossTheDiffsBufferEdges) {
  std::vector<std::string> lines;
  for (int i = 0; i < 30000; ++i) lines.push_back(",1,Point_" + std::to_string(i) + ",City,Sysop,-,300,XA");
  std::string old_list = make_nodelist(5, 1996, lines);
  for (size_t i = 0; i < lines.size(); i += 3) lines[i] += ",CHANGED";
  std::string new_list_bytes = make_nodelist(12, 1996, lines);
  std::string diff = make_nodediff(old_list, new_list_bytes);
  ASSERT_GT(diff.size(), 600000u);
  Outcome o = apply(old_list, diff);
  EXPECT_EQ(o.result, kDiffApplied) << o.out;
  EXPECT_TRUE(read_file(new_list()) == new_list_bytes);
}

// Bytes past the end of the list's text (a 0x1A and what follows it) are
// never read, so they must not keep a complete application below 100%.
TEST_F(NodediffTest, CompleteApplicationShows100WhateverFollowsTheLastLine) {
  std::string new_list_bytes = make_nodelist(12, 1996, kBody);
  std::string diff = make_nodediff(old_list_, new_list_bytes);
  for (const std::string &tail : {std::string("\x1A"), std::string("\x1A" "junk after it\r\n")}) {
    Outcome o = apply(old_list_ + tail, diff);
    EXPECT_EQ(o.result, kDiffApplied) << o.out;
    EXPECT_EQ(o.out, checking(100) + "    Complete!\n") << tail.size() << " bytes after the text";
  }
  // A diff that ends before the list does shows how far it got.
  Outcome early = apply(old_list_, script_diff(old_list_, body_of({2}), "D2\r\nC1\r\n"));
  EXPECT_EQ(early.result, kDiffApplied) << early.out;
  // D1, D2 and C1 pass over the header and three of the six body lines, so the percentage must
  // stop short of 100 although the result is 0.
  EXPECT_THAT(early.out, Not(HasSubstr("100%"))) << early.out;
}

// Commands are upper case, so c2 is no command, and neither is an empty line. The edit stops there
// without failing: the work file is checked as it stands, and its CRC decides the result.
TEST_F(NodediffTest, LineThatIsNoCommandEndsTheEdit) {
  struct Case {
    std::string line;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"c2\r\n", "c2\n"},
      {"\r\n", "\n"},
      {"X" + std::string(400, '-') + "\r\n", "X" + std::string(400, '-') + "\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.printed);
    std::string body = body_of({0});
    Outcome o = apply(old_list_, script_diff(old_list_, body, "C1\r\n" + c.line + "C5\r\n"));
    EXPECT_EQ(o.result, kDiffApplied);
    // The bad line is printed whole, even at 401 characters, with its own line end, and the
    // message adds another.
    EXPECT_THAT(o.out, HasSubstr("■ Error in diff file: " + c.printed + "\n"));
    EXPECT_THAT(o.out, HasSubstr("Checking New Node List...\n    Complete!\n"));
    EXPECT_EQ(read_file(new_list()), script_result(body));
  }
}

TEST_F(NodediffTest, FailuresToOpenTheInputs) {
  write_file(diff_path_, make_nodediff(old_list_, make_nodelist(12, 1996, kBody)));
  // The diff is there and only the list is missing. The list is opened first, so its message also
  // comes first when both are missing.
  Outcome no_list = run();
  EXPECT_EQ(no_list.result, kNoNodelist);
  EXPECT_EQ(no_list.out, "■ Could not access the nodelist!\n    Reason: No such file or directory.\n");

  plat_remove(diff_path_.c_str());
  write_file(list_path_, old_list_);
  Outcome no_diff = run();
  EXPECT_EQ(no_diff.result, kNoNodediff);
  EXPECT_EQ(no_diff.out, "■ Could not access the nodediff!\n    Reason: No such file or directory.\n");
  // The work file is begun only after both inputs are open and their first lines match, so neither
  // failure leaves an output.
  EXPECT_FALSE(file_exists(temp_file()));
}

TEST_F(NodediffTest, FirstLinesThatDoNotMatch) {
  std::string header = first_line(old_list_);
  // The script itself is in order: a complete header with the CRC of an empty body, then an empty
  // line that ends the edit. That leaves the first line as the reason for kWrongDiff.
  std::string rest = "D1\r\nA1\r\n" + nodelist_header(12, 1996, crc_of("")) + "\r\n";
  std::string upper = header;
  upper[4] = 'E';  // ";A Testnet" becomes ";A TEstnet"
  // The cut takes off CR LF, so the blank stands before the line end: blanks at the end of the
  // line count in the comparison.
  std::string blank = header.substr(0, header.size() - 2) + " \r\n";
  std::string long_line = std::string(9000, 'L') + "\r\n";
  // One byte more than the longest first line read: kFirstLineMax bytes
  // and its LF.
  std::string just_too_long = std::string(kFirstLineMax, 'L') + "\r\n";
  struct Case {
    const char *name;
    std::string list;
    std::string diff;
  };
  // Two empty files do not match, though they are equal: there must be a first line. Equal lines
  // past the bound are refused too, since they cannot be compared to their end.
  const std::vector<Case> cases = {
      {"letter case", old_list_, upper + rest},
      {"trailing blank", old_list_, blank + rest},
      {"empty list", "", header + rest},
      {"empty diff", old_list_, ""},
      {"both empty", "", ""},
      {"equal lines past the bound", long_line + "x\r\n", long_line + rest},
      {"equal lines one byte past the bound", just_too_long + "x\r\n", just_too_long + rest},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = apply(c.list, c.diff);
    EXPECT_EQ(o.result, kWrongDiff);
    EXPECT_EQ(o.out, "■ Wrong version of the diff for the list!\n");
    EXPECT_FALSE(file_exists(temp_file()));
  }
}

// Up to the longest first line read (kFirstLineMax bytes with its LF).
TEST_F(NodediffTest, LongFirstLinesAreComparedWhole) {
  // The bound counts the LF but not the CR: a text of kFirstLineMax - 1 bytes and its LF make
  // kFirstLineMax, though the file holds one byte more. One more byte of text gives the refused
  // case of the test above.
  for (size_t length : {size_t{5000}, kFirstLineMax - 1}) {
    SCOPED_TRACE(length);
    std::string long_header = ";" + std::string(length - 1, 'h') + "\r\n";
    std::string list = long_header + crlf_lines(kBody);
    std::string body = body_of({0});
    // Has the same length as long_header and differs in its last letter alone, so a comparison
    // that stopped early would take it for a match.
    std::string differs_at_end = ";" + std::string(length - 2, 'h') + "H\r\n";

    // The substr cuts the right first line off the diff so that the differing one can stand in its
    // place; the commands stay the same.
    Outcome wrong = apply(
        list, differs_at_end + script_diff(list, body, "C1\r\n").substr(long_header.size()));
    EXPECT_EQ(wrong.result, kWrongDiff);

    // The old header has no day number and no CRC here, and need not have: those fields are read
    // from the new list's header.
    Outcome right = apply(list, script_diff(list, body, "C1\r\n"));
    EXPECT_EQ(right.result, kDiffApplied) << right.out;
    EXPECT_EQ(read_file(new_list()), script_result(body));
  }
}

TEST_F(NodediffTest, TempFileThatCannotBeOpened) {
  ASSERT_TRUE(copy_text(settings_.TempDirectory, sizeof settings_.TempDirectory, (temp_ + "missing/").c_str()));
  Outcome o = apply(old_list_, make_nodediff(old_list_, make_nodelist(12, 1996, kBody)));
  EXPECT_EQ(o.result, kNoTempFile);
  EXPECT_EQ(o.out, "■ Could not open temp file!\n    Reason: No such file or directory.\n");
}

TEST_F(NodediffTest, NewFirstLineWithoutItsFields) {
  struct Case {
    const char *name;
    std::string diff;
  };
  std::string header = first_line(old_list_);
  const std::vector<Case> cases = {
      {"diff of its first line only", header},
      {"no Day number", header + "D1\r\nA1\r\n;A Testnet Nodelist : 123\r\nC6\r\n"},
      {"no blank colon blank", header + "D1\r\nA1\r\n;A Testnet -- Day number 012:123\r\nC6\r\n"},
      {"day marker in other case", header + "D1\r\nA1\r\n;A day Number 012 : 123\r\n"},
      {"header past the bound",
       header + "D1\r\nA1\r\n;Day number 012 : 0 " + std::string(9000, 'h') + "\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    settings_.DeleteOldNodeList = 1;
    settings_.DeleteNodeDiffs = 1;
    Outcome o = apply(old_list_, c.diff);
    EXPECT_EQ(o.result, kBadFirstLine);
    EXPECT_THAT(o.out, ::testing::EndsWith("Checking New Node List...\n      Error in new nodelist."));
    EXPECT_TRUE(file_exists(temp_file()));
    expect_nothing_applied();
  }
}

TEST_F(NodediffTest, NewNameThatDoesNotFitAPathIsNotMade) {
  std::string base(250, 'N');
  ASSERT_TRUE(copy_text(settings_.NewNodeListName, sizeof settings_.NewNodeListName, base.c_str()));
  settings_.DeleteOldNodeList = 1;
  Outcome o = apply(old_list_, make_nodediff(old_list_, make_nodelist(12, 1996, kBody)));
  EXPECT_EQ(o.result, kNoTempFile);
  EXPECT_THAT(o.out, ::testing::EndsWith("Checking New Node List...\n"
                                         "■ Name too long for a path (over 254 characters): " +
                                         temp_ + base + ".12\n"));
  EXPECT_TRUE(file_exists(temp_file()));
  EXPECT_TRUE(file_exists(list_path_));
}

TEST_F(NodediffTest, DiffOfItsFirstLineOnlyShowsNoProgress) {
  Outcome o = apply(old_list_, first_line(old_list_));
  EXPECT_EQ(o.out, checking(0) + "      Error in new nodelist.");
  // Lines of the old list reach the output only through C, so a diff without commands gives an
  // empty file, not a copy.
  EXPECT_EQ(read_file(temp_file()), "");
}

TEST_F(NodediffTest, CrcMismatchKeepsTheOutputInTheTempFile) {
  settings_.DeleteOldNodeList = 1;
  settings_.DeleteNodeDiffs = 1;
  std::string body = body_of({0, 1, 2});
  uint16_t right = crc_of(body);
  uint16_t wrong = static_cast<uint16_t>(right ^ 0x0101);
  std::string diff = first_line(old_list_) + "D1\r\nA1\r\n" + nodelist_header(12, 1996, wrong) +
                     "C3\r\n";

  Outcome o = apply(old_list_, diff);

  EXPECT_EQ(o.result, kBadCrc);
  int percent = static_cast<int>(
      static_cast<double>(first_line(old_list_).size() + body.size()) /
      static_cast<double>(old_list_.size()) * 100);
  EXPECT_EQ(o.out, checking(percent) +
                       "      CRC values don't match, something went wrong!\n"
                       "           Embeded CRC: " + crc_digits(wrong) + "\n"
                       "        Calculated CRC: " + crc_digits(right) + "\n");
  EXPECT_EQ(read_file(temp_file()), nodelist_header(12, 1996, wrong) + body);
  expect_nothing_applied();
}

TEST_F(NodediffTest, EmbeddedCrcIsTakenModulo65536) {
  std::string body = body_of({0, 1});
  uint16_t crc = crc_of(body);
  std::string header = nodelist_header(12, 1996, crc);
  // A minus sign counts down from 65536: " : -5" is 65531.
  for (std::string embedded : {std::to_string(crc + 65536u), std::to_string(crc + 3u * 65536u),
                               "-" + std::to_string(65536u - crc)}) {
    SCOPED_TRACE(embedded);
    std::string big = header;
    // Replaces just the number after " : ". The CRC covers the body and not the header, so the
    // changed text does not alter it.
    big.replace(big.find(" : ") + 3, std::to_string(crc).size(), embedded);
    Outcome o = apply(old_list_, first_line(old_list_) + "D1\r\nA1\r\n" + big + "C2\r\n");
    EXPECT_EQ(o.result, kDiffApplied) << o.out;
    // The header goes into the new list as written, with the large or negative number left in it.
    EXPECT_EQ(read_file(new_list()), big + body);
  }
}

TEST_F(NodediffTest, RemainderOnABlockBoundary) {
  // Sizes that are powers of two, and one a byte past, catch a CRC that loses or repeats bytes
  // where a full block ends with nothing left over.
  for (size_t size : {size_t{4096}, size_t{65536}, size_t{65537}, size_t{131072}}) {
    SCOPED_TRACE(size);
    // Lines of 64 bytes with CR LF, the last one between 64 and 127.
    std::string body;
    for (size_t left = size; left > 0;) {
      // Stopping at 128 leaves at least 64 bytes for the last line. For 65537 there are 1023 lines
      // of 64 and a last one of 65; lines of 64 to the end would leave a single byte, too few for
      // CR LF, and length - 2 would wrap round.
      size_t length = left >= 128 ? 64 : left;
      body += std::string(length - 2, 'n') + "\r\n";
      left -= length;
    }
    ASSERT_EQ(body.size(), size);
    std::string new_list_bytes = nodelist_header(12, 1996, crc_of(body)) + body;

    Outcome o = apply(old_list_, make_nodediff(old_list_, new_list_bytes));

    EXPECT_EQ(o.result, kDiffApplied) << o.out;
    EXPECT_EQ(read_file(new_list()), new_list_bytes);
  }
}

TEST_F(NodediffTest, DeleteFlagsOnlyAfterSuccess) {
  settings_.DeleteOldNodeList = 1;
  settings_.DeleteNodeDiffs = 1;
  Outcome wrong = apply(old_list_, "not the list's first line\r\n");
  EXPECT_EQ(wrong.result, kWrongDiff);
  expect_nothing_applied();

  // A flag counts only when it holds exactly 1.
  settings_.DeleteOldNodeList = 2;
  settings_.DeleteNodeDiffs = 255;
  std::string new_list_bytes = make_nodelist(12, 1996, kBody);
  EXPECT_EQ(apply(old_list_, make_nodediff(old_list_, new_list_bytes)).result, kDiffApplied);
  EXPECT_TRUE(file_exists(list_path_));
  EXPECT_TRUE(file_exists(diff_path_));

  settings_.DeleteOldNodeList = 1;
  settings_.DeleteNodeDiffs = 1;
  EXPECT_EQ(apply(old_list_, make_nodediff(old_list_, new_list_bytes)).result, kDiffApplied);
  EXPECT_FALSE(file_exists(list_path_));
  EXPECT_FALSE(file_exists(diff_path_));
  EXPECT_EQ(read_file(new_list()), new_list_bytes);
}

TEST_F(NodediffTest, OldListThatBearsTheNewNameIsNotDeleted) {
  // A correcting diff that keeps the day number makes a list of the old
  // list's own name; deleting the old list would then delete the new one.
  list_path_ = new_list();
  settings_.DeleteOldNodeList = 1;
  std::string old_list = make_nodelist(12, 1996, kBody);
  std::vector<std::string> corrected = kBody;
  corrected[3] = ",1,First_Point,Lakeside,Corrected_Sysop,1-555-555-0103,9600,XA";
  std::string new_list_bytes = make_nodelist(12, 1996, corrected);

  Outcome o = apply(old_list, make_nodediff(old_list, new_list_bytes));

  EXPECT_EQ(o.result, kDiffApplied) << o.out;
  EXPECT_EQ(read_file(new_list()), new_list_bytes);
}

// Fails every write as a full disk does.
long long full_disk_write(int, const void *, size_t) {
  // The code under test prints its reason from errno, so a hook that fails must set it together
  // with the -1.
  errno = ENOSPC;
  return -1;
}

// Fails every rename.
int failing_rename(const char *, const char *) {
  errno = EIO;
  return -1;
}

// Fails every request to keep written data on the disk.
int failing_sync(int) {
  errno = EIO;
  return -1;
}

// The open that was in place before the hook. It is not a local of the test because the hook and
// the function that installs it are plain functions and cannot capture one.
int (*real_open)(const char *, unsigned) = nullptr;

// Refuses to open the output for reading, as if it had vanished; it is
// written under a hidden name of the run's own beside nodelist.tmp.
int open_refusing_temp_reads(const char *path, unsigned flags) {
  bool work_file = strstr(path, "/.razozaz-") != nullptr || strstr(path, "\\.razozaz-") != nullptr;
  // Creating the work file must still succeed, so opens with kDiskWrite pass. Only the later one,
  // which reads the header back, is refused.
  if (work_file && (flags & kDiskWrite) == 0) {
    errno = EACCES;
    return -1;
  }
  return real_open(path, flags);
}

TEST_F(NodediffTest, DiskFailuresGiveResult4AndChangeNothing) {
  struct Case {
    const char *name;
    void (*inject)();
    std::string message_after;  // what stands before the message
    const char *reason;         // the system's reason, as the message gives it
  };
  const std::vector<Case> cases = {
      {"full disk", [] { plat_disk.write = full_disk_write; }, "\n", "No space left on device"},
      {"new list cannot be kept on the disk", [] { plat_disk.sync = failing_sync; }, "\n",
       "Input/output error"},
      {"rename fails", [] { plat_disk.rename = failing_rename; },
       "\n    Checking New Node List...\n", "Input/output error"},
      {"temp file cannot be read back",
       [] {
         real_open = plat_disk.open;
         plat_disk.open = open_refusing_temp_reads;
       },
       "\n    Checking New Node List...\n", "Permission denied"},
  };
  std::string new_list_bytes = make_nodelist(12, 1996, kBody);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    settings_.DeleteOldNodeList = 1;
    settings_.DeleteNodeDiffs = 1;
    write_file(list_path_, old_list_);
    write_file(diff_path_, make_nodediff(old_list_, new_list_bytes));
    c.inject();
    Outcome o = run();
    plat_disk_reset();
    EXPECT_EQ(o.result, kNoTempFile);
    EXPECT_THAT(o.out, ::testing::EndsWith(c.message_after + "■ Could not open temp file!\n" +
                                           "    Reason: " + c.reason + ".\n"));
    expect_nothing_applied();
  }
}

// Without deletions the inputs stay whatever happens, so the new list is
// not forced to the disk, and a disk that cannot keep it makes no failure.
TEST_F(NodediffTest, NewListIsForcedToDiskOnlyBeforeDeletions) {
  std::string new_list_bytes = make_nodelist(12, 1996, kBody);
  plat_disk.sync = failing_sync;
  // The fixture left both delete flags off. With either of them on, the same failing sync would
  // give kNoTempFile.
  Outcome o = apply(old_list_, make_nodediff(old_list_, new_list_bytes));
  plat_disk_reset();
  EXPECT_EQ(o.result, kDiffApplied) << o.out;
  EXPECT_EQ(read_file(new_list()), new_list_bytes);
  EXPECT_EQ(read_file(list_path_), old_list_);
}

// The disk functions as they were before counting began; the hooks below hand each call on to
// them.
PlatDisk disk_before_count;
// All bytes read from any file since the count was last set to 0.
long long bytes_read = 0;

// The last request above zero, not a sum.
long long bytes_reserved = 0;

// Counts the bytes the disk gives.
long long counting_read(int fd, void *buf, size_t n) {
  long long got = disk_before_count.read(fd, buf, n);
  // Zero at the end of a file and -1 on failure are left out, so the total stays a number of
  // bytes.
  if (got > 0) bytes_read += got;
  return got;
}

// Notes the space asked for.
int noting_reserve(int fd, long long bytes) {
  if (bytes > 0) bytes_reserved = bytes;
  return disk_before_count.reserve(fd, bytes);
}

// The new list's CRC is taken as its bytes are written: an application
// reads the list and the diff once and the new list's header only, so a
// list of megabytes is not read back, and the check still holds. The
// work file has space set aside for the old list and the diff at once.
// The portable scan and CRC, which other processors run, do the same.
TEST_F(NodediffTest, NewListIsCheckedWithoutReadingItBack) {
  std::vector<std::string> lines;
  // Each line takes over 40 bytes, so the list passes 1.6 million bytes, far more than the slack
  // the read limit below allows.
  for (int i = 0; i < 40000; ++i) {
    lines.push_back(",1,Point_" + std::to_string(i) + ",City,Sysop,1-555-0101,9600,XA");
  }
  std::string old_list = make_nodelist(5, 1996, lines);
  lines[20000] = ",1,Changed_Point,City,Sysop,1-555-0199,9600,XA";
  std::string new_list_bytes = make_nodelist(12, 1996, lines);
  std::string diff = make_nodediff(old_list, new_list_bytes);
  // Rounds 0 and 1 run with the best code this processor has and 2 and 3 with the portable code;
  // the odd rounds get the damaged diff.
  for (int round = 0; round < 4; ++round) {
    bool damaged = round % 2 == 1;
    bool portable = round >= 2;
    SCOPED_TRACE(damaged ? "damaged diff" : "intact diff");
    SCOPED_TRACE(portable ? "portable scan and CRC" : "this processor's best");
    plat_limit_line_scan(portable ? kScanBytes : kScanAvx512);
    crc16_limit_kernel(portable ? kCrc16Table : kCrc16Wide);
    std::string given = diff;
    // One letter of an added line changes and no length does, so the sizes expected below hold for
    // both diffs, while the CRC in the header no longer fits the body.
    if (damaged) given[given.find("Changed_Point")] = 'X';
    write_file(list_path_, old_list);
    write_file(diff_path_, given);
    // The round before may have made this list; if it stayed, a damaged round would seem to have
    // named its output.
    std::remove(new_list().c_str());
    // Must be copied before the hooks go in: a copy taken afterwards would hold counting_read
    // itself, which would then call itself without end.
    disk_before_count = plat_disk;
    plat_disk.read = counting_read;
    plat_disk.reserve = noting_reserve;
    bytes_read = 0;
    bytes_reserved = 0;
    Outcome o = run();
    // The hooks and both limits are global, so they are put back before the checks and do not
    // carry over into other tests.
    plat_disk_reset();
    plat_limit_line_scan(kScanAvx512);
    crc16_limit_kernel(kCrc16Wide);
    // The damaged rounds show that the CRC taken while writing really guards the result: without
    // them, a check that was skipped would pass unnoticed.
    EXPECT_EQ(o.result, damaged ? kBadCrc : kDiffApplied) << o.out;
    EXPECT_EQ(file_exists(new_list()), !damaged);
    if (!damaged) {
      EXPECT_EQ(read_file(new_list()), new_list_bytes);
    }
    // Each of the three files gives one page more for its first line.
    long long inputs = static_cast<long long>(old_list.size() + given.size());
    // The slack is 3 * 4096 = 12288 bytes, so reading the new list back even once would go far
    // past the limit.
    EXPECT_LE(bytes_read, inputs + 3 * 4096);
    // The request is the old list's size plus the diff's, in bytes as stored with CR LF, and is
    // made in both the intact and the damaged rounds.
    EXPECT_EQ(bytes_reserved, inputs);
  }
}

}  // namespace

namespace {

// A file of the real week in the project's test data.
std::string real_week_file(const char *name) {
  return read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/tests/data/tqwnet-2021d295/" + name);
}

}  // namespace

// The network's own nodediff applied to its list gives the list the
// network published, byte for byte, its 0x1A end mark included.
TEST_F(NodediffTest, RealWeekGivesThePublishedList) {
  std::string published = real_week_file("tqwnet.302");
  ASSERT_EQ(published.back(), '\x1A');
  Outcome o = apply(real_week_file("tqwnet.295"), real_week_file("tqwnet.d02"));
  EXPECT_EQ(o.result, kDiffApplied) << o.out;
  EXPECT_TRUE(read_file(temp_ + "NODELIST.302") == published);
}

// The real list with lines that hold a NUL, a lone CR and bytes above
// 0x7F, copied, added and deleted by the nodediff: every byte goes
// through as written, the end mark follows, and the CRC of the text
// matches; a list without the mark makes one without it.
TEST_F(NodediffTest, LinesGoThroughAsTheyAreStored) {
  std::string real = real_week_file("tqwnet.295");
  std::vector<std::string> lines = split_lines(real.substr(0, real.size() - 1));
  ASSERT_GT(lines.size(), 60u);
  const std::vector<std::string> odd = {
      std::string(",1,Nul\0Point,City,Sysop,-Unpublished-,300,XA\r\n", 47),
      ",2,Lone\rCr,City,Sysop\r,-Unpublished-,300,XA\r\n",
      ",3,H\xe9llo_M\xfcnchen,Z\xfcrich,Sysop\xff,-Unpublished-,300,XA\r\n",
  };
  // Copied: lines 20 to 22; deleted: 40 to 42; added after line 50.
  std::vector<std::string> old_lines = lines;
  for (size_t i = 0; i < odd.size(); ++i) {
    old_lines[20 + i] = odd[i];
    old_lines[40 + i] = odd[i];
  }
  std::vector<std::string> new_lines(old_lines.begin() + 1, old_lines.begin() + 40);
  new_lines.insert(new_lines.end(), old_lines.begin() + 43, old_lines.begin() + 51);
  for (const std::string &line : odd) new_lines.push_back("Added" + line);
  new_lines.insert(new_lines.end(), old_lines.begin() + 51, old_lines.end());
  std::string old_text;
  for (const std::string &line : old_lines) old_text += line;
  std::string body;
  for (const std::string &line : new_lines) body += line;
  std::string new_text = nodelist_header(302, 2021, crc_of(body)) + body;
  std::string diff = make_nodediff(old_text, new_text);
  for (const std::string &line : odd) ASSERT_NE(diff.find("Added" + line), std::string::npos);

  for (const std::string &mark : {std::string("\x1A"), std::string()}) {
    SCOPED_TRACE(mark.empty() ? "no end mark" : "end mark");
    std::remove((temp_ + "NODELIST.302").c_str());
    Outcome o = apply(old_text + mark, diff);
    EXPECT_EQ(o.result, kDiffApplied) << o.out;
    EXPECT_TRUE(read_file(temp_ + "NODELIST.302") == new_text + mark);
  }
}
