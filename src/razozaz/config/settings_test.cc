/*
 * Checks GetConfig by writing an INI file into a scratch directory, loading it into a record
 * filled with leftovers, and comparing the members, the returned code and the printed text. The
 * fixture Settings owns the directory and the record. Its get_config is the usual way through:
 * write razozaz.ini, load it, keep the output and see that the INI store is empty again. Tests
 * that need another file name or a check report call load or GetConfig directly. FixPath, which
 * puts the separator after a directory, is tested on its own at the end.
 */
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "captured_stdout.h"
#include "case_name.h"
#include "config_info.h"
#include "krvini.h"
#include "path.h"
#include "scratch.h"
#include "settings_keys.h"

namespace {

// A directory as FixPath leaves it: with the platform's separator after it.
std::string fixed(const std::string &dir) { return dir + kPlatSeparator; }

// Every member of a settings record, in order, as one text.
std::string dump(const ConfigInfo &c) {
  // Used to compare the record before and after a load that must leave it alone.
  std::string out = std::to_string(c.SharedFileTimeOut);
  for (int n : {c.DecompressNodeListsAndDiffs, c.DeleteNodeDiffs, c.DeleteOldNodeList, c.ArchiveNewNodeList, c.DeleteNNLArchiveIfExists,
                c.NNLArchiver, c.MoveNNL, c.OverwriteExisting, c.RenameWithMove})
    out += " " + std::to_string(n);
  // The brackets keep an empty text visible and neighbours apart, and strnlen stops at kTextSize
  // should a member hold no terminator.
  for (const char *text : {c.TempDirectory, c.PathToDiffs, c.PathToLists, c.NewNodeListArchiveName, c.NNLCommentFile,
                           c.MoveTo, c.NewName, c.NodeListName, c.NodeDiffName, c.NewNodeListName,
                           c.LogFile})
    out += " [" + std::string(text, strnlen(text, kTextSize)) + "]";
  return out;
}

// Each test runs in a fresh directory with the record filled with
// leftovers, so that a member GetConfig fails to set shows.
class Settings : public ::testing::Test {
 protected:
  // The directory is entered first because the tests name razozaz.ini relative to it. The fill
  // comes before the texts, which it would overwrite: a byte left alone then reads 0x5A, or 90,
  // which is neither 0 nor 1, and a text left alone reads "leftover".
  void SetUp() override {
    dir_.enter();
    memset(&ci_, 0x5A, sizeof ci_);
    for (char *text : {ci_.TempDirectory, ci_.PathToDiffs, ci_.PathToLists, ci_.NewNodeListArchiveName, ci_.NNLCommentFile,
                       ci_.MoveTo, ci_.NewName, ci_.NodeListName, ci_.NodeDiffName, ci_.NewNodeListName,
                       ci_.LogFile})
      strcpy(text, "leftover");
  }
  // Runs after a failed test too, so that a store left loaded does not reach the next one.
  void TearDown() override { CloseConfigFile(); }

  // Loads the settings file at path into the record, unchecked.
  int16_t load(const char *path = "razozaz.ini") { return GetConfig(path, &ci_, nullptr); }

  // Writes razozaz.ini and runs GetConfig; what it printed goes to printed_.
  int16_t get_config(const std::string &ini) {
    // The file must be written before the load, and the capture must begin before it as well, or a
    // message would go to the real output and printed_ would miss it.
    write_file(dir_.at("razozaz.ini"), ini);
    CapturedStdout out;
    int16_t result = load();
    printed_ = out.text();
    // A null list head means that no INI file is loaded. This is checked whatever GetConfig
    // returned, so the failing ways out must empty the store too.
    EXPECT_EQ(nullptr, hiddenKRVMCI) << "the store is empty again";
    return result;
  }

  ScratchDir dir_;
  ConfigInfo ci_;
  std::string printed_;
};

// Mixes the spellings a settings file may use: CRLF line ends, both separators, directories with
// and without the last one, flags as digits or as words, and a comment after a value.
const char kFullIni[] =
    "[Options]\r\n"
    "SharedFileTimeOut=30\r\n"
    "TempDirectory=tmp\r\n"
    "DecompressNodeListsAndDiffs=1\r\n"
    "PathToDiffs=in\\diffs\\\r\n"
    "PathToLists=in/lists/\r\n"
    "DeleteNodeDiffs=True\r\n"
    "DeleteOldNodeList=0\r\n"
    "ArchiveNewNodeList=2\r\n"
    "NewNodeListArchiveName=out/nodelist.zip\r\n"
    "DeleteNNLArchiveIfExists=t\r\n"
    "NNLCommentFile=comment.txt\r\n"
    "NNLArchiver=3\r\n"
    "MoveNNL=1 ; move it\r\n"
    "MoveTo=/srv/lists\r\n"
    "OverwriteExisting=F\r\n"
    "RenameWithMove=1\r\n"
    "NewName=nodelist\r\n"
    "NodeListName=NODELIST\r\n"
    "NodeDiffName=NODEDIFF\r\n"
    "NewNodeListName=NEWLIST\r\n"
    "LogFile=log/razozaz.log\r\n";

TEST_F(Settings, ReadsAllTwentyKeys) {
  ASSERT_EQ(kSettingsRead, get_config(kFullIni));
  EXPECT_EQ("", printed_);
  EXPECT_EQ(30, ci_.SharedFileTimeOut);
  // The file says "tmp" without a separator, so one is added; the next two directories end in one
  // and stay as written, a backslash counting on every platform.
  EXPECT_EQ(fixed("tmp"), ci_.TempDirectory);
  EXPECT_EQ(1, ci_.DecompressNodeListsAndDiffs);
  EXPECT_STREQ("in\\diffs\\", ci_.PathToDiffs);
  EXPECT_STREQ("in/lists/", ci_.PathToLists);
  EXPECT_EQ(1, ci_.DeleteNodeDiffs);
  EXPECT_EQ(0, ci_.DeleteOldNodeList);
  // A 2 comes through as 2, so this key is a plain number and not a flag, which would read as 0.
  EXPECT_EQ(2, ci_.ArchiveNewNodeList);
  EXPECT_STREQ("out/nodelist.zip", ci_.NewNodeListArchiveName);
  EXPECT_EQ(1, ci_.DeleteNNLArchiveIfExists);
  EXPECT_STREQ("comment.txt", ci_.NNLCommentFile);
  EXPECT_EQ(3, ci_.NNLArchiver);
  EXPECT_EQ(1, ci_.MoveNNL);
  EXPECT_EQ(fixed("/srv/lists"), ci_.MoveTo);
  EXPECT_EQ(0, ci_.OverwriteExisting);
  EXPECT_EQ(1, ci_.RenameWithMove);
  EXPECT_STREQ("nodelist", ci_.NewName);
  EXPECT_STREQ("NODELIST", ci_.NodeListName);
  EXPECT_STREQ("NODEDIFF", ci_.NodeDiffName);
  EXPECT_STREQ("NEWLIST", ci_.NewNodeListName);
  EXPECT_STREQ("log/razozaz.log", ci_.LogFile);
}

// A settings file named from elsewhere keeps its layout beside it: its
// relative directories and paths are taken from its own directory, an
// empty directory is that directory, and what names its own place, or no
// place at all, stays as written.
TEST_F(Settings, RelativePlacesAreTakenFromTheSettingsFilesDirectory) {
  // Calls load with the path as a user would give it from the current directory, so that "conf/"
  // is what goes before each relative place.
  make_dir(dir_.at("conf"));
  write_file(dir_.at("conf/tqwnet.ini"),
             "[Options]\r\n"
             "TempDirectory=temp\r\n"
             "PathToDiffs=\r\n"
             "PathToLists=\\fido\\in\\\r\n"
             "MoveTo=/srv/lists/\r\n"
             "NewNodeListArchiveName=nodelist/NODELIST.ZIP\r\n"
             "NNLCommentFile=\r\n"
             "NewName=NODELIST.TXT\r\n"
             "LogFile=log/razozaz.log\r\n"
             "NodeListName=NODELIST\r\nNodeDiffName=NODEDIFF\r\nNewNodeListName=NODELIST\r\n");
  ASSERT_EQ(kSettingsRead, load("conf/tqwnet.ini"));
  EXPECT_EQ("conf/" + fixed("temp"), ci_.TempDirectory);
  EXPECT_STREQ("conf/", ci_.PathToDiffs);
  // A leading backslash already makes the path start at a root, so nothing goes before it.
  EXPECT_STREQ("\\fido\\in\\", ci_.PathToLists);
  EXPECT_STREQ("/srv/lists/", ci_.MoveTo);
  EXPECT_STREQ("conf/nodelist/NODELIST.ZIP", ci_.NewNodeListArchiveName);
  EXPECT_STREQ("", ci_.NNLCommentFile) << "no comment file stays none";
  // A bare name rather than a path, so "conf/" must not be put before it.
  EXPECT_STREQ("NODELIST.TXT", ci_.NewName);
  EXPECT_STREQ("conf/log/razozaz.log", ci_.LogFile);
  EXPECT_STREQ("NODELIST", ci_.NodeListName);

  // razozaz.ini in the current directory: nothing changes.
  ASSERT_EQ(kSettingsRead, get_config(read_file(dir_.at("conf/tqwnet.ini"))));
  // The same text read from razozaz.ini has an empty directory part: "temp" gains only its
  // separator, and the empty PathToDiffs stays empty where it was "conf/" above.
  EXPECT_EQ(fixed("temp"), ci_.TempDirectory);
  EXPECT_STREQ("", ci_.PathToDiffs);
  EXPECT_STREQ("log/razozaz.log", ci_.LogFile);
}

// The lower-case section and key in this file also show that names match in either case.
TEST_F(Settings, NumbersKeepTheirLowBits) {
  ASSERT_EQ(kSettingsRead, get_config("[options]\n"
                                      "NodeListName=NL\nNodeDiffName=ND\nNewNodeListName=NL\n"
                                      "sharedfiletimeout=65535\n"
                                      "MoveNNL=257\n"
                                      "RenameWithMove=Yes\n"
                                      "NNLArchiver=-1\n"
                                      "OverwriteExisting=256\n"));
  // 65535 is 0xFFFF, which as a signed 16-bit number is -1.
  EXPECT_EQ(-1, ci_.SharedFileTimeOut);
  // The flag is judged after the cut to 8 bits: 257 is 0x101, its low byte is 1, so the flag is
  // on, while 256 leaves 0 and is off.
  EXPECT_EQ(1, ci_.MoveNNL);
  // "Yes" does not switch a flag on, though "True" and "t" do.
  EXPECT_EQ(0, ci_.RenameWithMove);
  // -1 has all bits set, and its low 8 bits read as an unsigned number are 255.
  EXPECT_EQ(255, ci_.NNLArchiver);
  EXPECT_EQ(0, ci_.OverwriteExisting);
}

TEST_F(Settings, MissingKeysGiveEmptyTextAndZero) {
  // Each missing key follows a present key of its kind, whose value must
  // not carry over.
  ASSERT_EQ(kSettingsRead, get_config("[Options]\n"
                                      "SharedFileTimeOut=9\n"
                                      "TempDirectory=tmp\n"
                                      "PathToLists=\n"
                                      "NodeListName=NODELIST\n"
                                      "NodeDiffName=NODEDIFF\n"
                                      "NewNodeListName=NODELIST\n"));
  EXPECT_EQ(9, ci_.SharedFileTimeOut);
  // Neither the 9 of the key before it nor the 90 of the leftover fill may show here.
  EXPECT_EQ(0, ci_.DecompressNodeListsAndDiffs);
  EXPECT_EQ(fixed("tmp"), ci_.TempDirectory);
  EXPECT_STREQ("", ci_.PathToDiffs);
  EXPECT_STREQ("", ci_.PathToLists) << "an empty directory stays empty";
  EXPECT_STREQ("NODELIST", ci_.NodeListName);
  EXPECT_STREQ("", ci_.MoveTo);
  EXPECT_STREQ("", ci_.NewName);
  EXPECT_EQ(0, ci_.NNLArchiver);
}

// The three names GetConfig insists on. A test about another key puts them after its [Options]
// line, since without them every load would end as kSettingsUnusable.
const char kBaseNames[] = "NodeListName=NL\nNodeDiffName=ND\nNewNodeListName=NL\n";

// Text that is no number counts as not set and gives the default, whereas a written 0 or -5 is a
// choice and is kept as it stands.
TEST_F(Settings, TimeOutNotSetWaitsTheDefaultButZeroOrLessWaitsWithoutLimit) {
  const struct {
    const char *line;
    int16_t time_out;
  } cases[] = {
      {"", kDefaultFileTimeOut},
      {"SharedFileTimeOut=\n", kDefaultFileTimeOut},
      {"SharedFileTimeOut=soon\n", kDefaultFileTimeOut},
      {"SharedFileTimeOut=0\n", 0},
      {"SharedFileTimeOut=-5\n", -5},
      {"SharedFileTimeOut=300\n", 300},
  };
  // The cases compare with the constant itself and would pass whatever it was, so its value is
  // pinned here; whoever changes it must change the documents too.
  EXPECT_EQ(60, kDefaultFileTimeOut) << "the man page, README and example name 60 seconds";
  for (const auto &c : cases) {
    ASSERT_EQ(kSettingsRead, get_config(std::string("[Options]\n") + kBaseNames + c.line));
    EXPECT_EQ(c.time_out, ci_.SharedFileTimeOut) << c.line;
  }
}

TEST_F(Settings, ArchiverTimeOutNotSetLimitsArchiversToTheDefault) {
  const struct {
    const char *line;
    int16_t limit;
  } cases[] = {
      {"", kDefaultArchiverTimeOut},
      {"ArchiverTimeOut=later\n", kDefaultArchiverTimeOut},
      {"ArchiverTimeOut=0\n", 0},
      {"ArchiverTimeOut=1200\n", 1200},
  };
  EXPECT_EQ(300, kDefaultArchiverTimeOut) << "the man page, README and example name 300 seconds";
  for (const auto &c : cases) {
    ASSERT_EQ(kSettingsRead, get_config(std::string("[Options]\n") + kBaseNames + c.line));
    EXPECT_EQ(c.limit, ci_.ArchiverTimeOut) << c.line;
    // SharedFileTimeOut is not in these files, so it must hold its own 60 and not the archivers'
    // 300 or the value under test.
    EXPECT_EQ(kDefaultFileTimeOut, ci_.SharedFileTimeOut) << c.line;
  }
}

// StaleAfterDays is a day count that a run checks as --check does: a
// value that is no plain number from 0 to 255 stops the run with its line.
TEST_F(Settings, StaleAfterDaysIsOffUnlessSetToAPlainNumberOfDays) {
  const struct {
    const char *line;
    int16_t read;   // what GetConfig returns
    int days;       // the member, once read
  } cases[] = {
      {"", kSettingsRead, 0},
      {"StaleAfterDays=0\n", kSettingsRead, 0},
      {"StaleAfterDays=21\n", kSettingsRead, 21},
      {"StaleAfterDays=255\n", kSettingsRead, 255},
      {"StaleAfterDays=256\n", kSettingsUnusable, 0},
      {"StaleAfterDays=-1\n", kSettingsUnusable, 0},
      {"StaleAfterDays=21d\n", kSettingsUnusable, 0},
      {"StaleAfterDays=three weeks\n", kSettingsUnusable, 0},
      {"StaleAfterDays=\n", kSettingsUnusable, 0},  // as every number set to nothing
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    write_file(dir_.at("razozaz.ini"), std::string("[Options]\n") + kBaseNames + c.line);
    // A fresh zeroed record for each case, so that no day count carries over from the case before.
    ConfigInfo read{};
    CheckReport quiet = {0, true};
    CapturedStdout out;
    EXPECT_EQ(c.read, GetConfig("razozaz.ini", &read, &quiet));
    if (c.read == kSettingsRead) {
      EXPECT_EQ(c.days, read.StaleAfterDays);
      EXPECT_EQ("", out.text());
    } else {
      // Cuts the value out of the case's line: "StaleAfterDays=21d\n" gives "21d". This relies on
      // every unusable case starting with the key and ending in a line end; pop_back on an empty
      // string would be undefined.
      std::string value(c.line + strlen("StaleAfterDays="));
      value.pop_back();
      EXPECT_NE(std::string::npos, out.text().find("■ Setting StaleAfterDays=" + value +
                                                   " is not a number from 0 to 255.\n"))
          << out.text();
    }
  }
}

// The three bytes are the UTF-8 byte order mark. Taken as part of the line, they would hide the
// section header and with it the base names. The literal may run on into "[" because that is no
// hex digit.
TEST_F(Settings, AByteOrderMarkBeforeTheSectionIsSkipped) {
  ASSERT_EQ(kSettingsRead,
            get_config(std::string("\xEF\xBB\xBF[Options]\r\nMoveNNL=1\r\n") + kBaseNames));
  EXPECT_EQ(1, ci_.MoveNNL);
  EXPECT_STREQ("NL", ci_.NodeListName);
}

// A key counts only inside Options. Of the three names missing here only the first is reported, as
// the exact comparison shows.
TEST_F(Settings, NoOptionsSectionLacksTheBaseNames) {
  EXPECT_EQ(kSettingsUnusable, get_config("[Archivers]\nNodeListName=x\n"));
  EXPECT_EQ("■ Setting NodeListName in razozaz.ini is missing.\n", printed_);
}

TEST_F(Settings, TheFileNamedInsteadIsReadAndNamedInItsMessages) {
  make_dir(dir_.at("conf"));
  write_file(dir_.at("conf/other.ini"), std::string("[Options]\nMoveNNL=1\n") + kBaseNames);
  write_file(dir_.at("razozaz.ini"), std::string("[Options]\nMoveNNL=0\n") + kBaseNames);
  EXPECT_EQ(kSettingsRead, load("conf/other.ini"));
  // The two files differ in this key, so a 1 proves that razozaz.ini was not the one read.
  EXPECT_EQ(1, ci_.MoveNNL);
  EXPECT_STREQ("conf/other.ini", ci_.SettingsFile);
  // With NodeListName now present, the next base name is the one reported, under the path as it
  // was given.
  write_file(dir_.at("conf/other.ini"), "[Options]\nNodeListName=NL\n");
  CapturedStdout out;
  EXPECT_EQ(kSettingsUnusable, load("conf/other.ini"));
  EXPECT_EQ("■ Setting NodeDiffName in conf/other.ini is missing.\n",
            out.text());
  EXPECT_EQ(kSettingsNoIni, load(std::string(255, 'p').c_str())) << "a path too long";
}

// A missing file is told by the returned code alone: nothing is printed and the record keeps its
// leftovers.
TEST_F(Settings, MissingIniGivesOneAndLeavesCI) {
  std::string before = dump(ci_);
  CapturedStdout out;
  EXPECT_EQ(kSettingsNoIni, load());
  EXPECT_EQ("", out.text());
  EXPECT_EQ(nullptr, hiddenKRVMCI);
  EXPECT_EQ(before, dump(ci_));
}

// One settings file that must be refused. The lines go after [Options] without their last line
// end; key and why are the words expected in the message, and what names the case in test output.
struct UnusableCase {
  const char *what;
  std::string lines;
  const char *key;
  const char *why;
};

// A text member has 255 bytes with its terminator, so 255 characters are one too many, as are 254
// and a separator. Most too-long cases also lack base names, and the single line expected shows
// that the too-long value is reported ahead of them. The padded number would fit at 49 characters;
// its two blanks make it 51.
const UnusableCase kUnusable[] = {
    {"a text of 255 characters", "NodeListName=" + std::string(255, 'n'), "NodeListName", "too long"},
    {"a directory of 255 characters", "PathToDiffs=" + std::string(255, 'd'), "PathToDiffs",
     "too long"},
    {"a directory of 254 characters has no room for its separator",
     "TempDirectory=" + std::string(254, 't'), "TempDirectory", "too long"},
    {"a number of 50 characters", "SharedFileTimeOut=" + std::string(50, '1'), "SharedFileTimeOut",
     "too long"},
    {"spaces before the line end count", "MoveNNL=" + std::string(48, '0') + "1  ", "MoveNNL",
     "too long"},
    // Without a base name lists and diffs would get hidden names such as ".126".
    {"a missing list base name", "NodeDiffName=ND\nNewNodeListName=NL", "NodeListName", "missing"},
    {"an empty diff base name", "NodeListName=NL\nNodeDiffName=\nNewNodeListName=NL",
     "NodeDiffName", "missing"},
    {"a new list base name of blanks", "NodeListName=NL\nNodeDiffName=ND\nNewNodeListName=   ",
     "NewNodeListName", "missing"},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// UnusableCase; without it a case would print as raw bytes.
void PrintTo(const UnusableCase &c, std::ostream *os) { *os << c.what; }

// Joins the fixture with a parameter, so each case runs with its own directory and freshly filled
// record.
class Unusable : public Settings, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(Unusable, EndsWithALineNamingTheKey) {
  const UnusableCase &c = GetParam();
  std::string before = dump(ci_);
  EXPECT_EQ(kSettingsUnusable, get_config("[Options]\n" + c.lines + "\n"));
  EXPECT_EQ(std::string("■ Setting ") + c.key + " in razozaz.ini is " + c.why + ".\n", printed_);
  EXPECT_EQ(before, dump(ci_)) << "no part of the settings is used";
}

INSTANTIATE_TEST_SUITE_P(Cases, Unusable, ::testing::ValuesIn(kUnusable), PrintedCaseName());

// The other side of the limits above: 253 characters, a separator and the terminator make exactly
// 255 bytes, and so do 254 characters that already end in a separator or need none. The number has
// 49 characters, and its leading zeros do not change the 7.
TEST_F(Settings, LongestUsableValuesFit) {
  std::string dir253(253, 'd');
  std::string dir254 = std::string(253, 'e') + "/";
  std::string name254(254, 'n');
  ASSERT_EQ(kSettingsRead, get_config("[Options]\n" + std::string(kBaseNames) + "TempDirectory=" +
                                      dir253 + "\nMoveTo=" + dir254 +
                                      "\nNewName=" + name254 + "\nNNLArchiver=" +
                                      std::string(48, '0') + "7\n"));
  EXPECT_EQ(fixed(dir253), ci_.TempDirectory);
  EXPECT_EQ(dir254, ci_.MoveTo);
  EXPECT_EQ(name254, ci_.NewName);
  EXPECT_EQ(7, ci_.NNLArchiver);
}

// A path, the buffer size FixPath is told, and the result and text expected afterwards.
struct FixCase {
  const char *path;
  size_t size;
  bool ok;
  std::string fixed;
};

// "abc" needs 5 bytes with separator and terminator, so it fits in 5 and is refused unchanged in
// 4, while "abc/" in 5 needs nothing more. An empty path stays empty, since a lone separator would
// name the root.
const FixCase kFixCases[] = {
    {"", 255, true, ""},          {"tmp", 255, true, fixed("tmp")},      {"tmp/", 255, true, "tmp/"},
    {"C:\\TMP\\", 255, true, "C:\\TMP\\"}, {"C:\\TMP", 255, true, fixed("C:\\TMP")},
    {"abc", 5, true, fixed("abc")}, {"abc", 4, false, "abc"},        {"abc/", 5, true, "abc/"},
};

TEST(FixPath, AppendsTheSeparatorWhereThereIsRoom) {
  for (const FixCase &c : kFixCases) {
    // The real buffer is larger than the small sizes passed, so the result depends on the size
    // FixPath is told.
    char path[255];
    strcpy(path, c.path);
    EXPECT_EQ(c.ok, FixPath(path, c.size)) << c.path << " in " << c.size;
    EXPECT_EQ(c.fixed, path) << c.path << " in " << c.size;
  }
}

}  // namespace
