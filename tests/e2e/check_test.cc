// --check: each setting as read and each mistake, one status line naming
// the key, with nothing unpacked, written, moved or cleared away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "archive_test_support.h"
#include "copy_archiver.h"
#include "run_fixture.h"

namespace {

// Every path under dir, with the size of each file, as one text.
std::string tree(const std::string &dir) {
  std::string out;
  std::set<std::string> lines;
  for (const auto &e : std::filesystem::recursive_directory_iterator(dir)) {
    std::string line = e.path().string().substr(dir.size());
    if (e.is_regular_file()) line += " " + std::to_string(e.file_size());
    if (line != "/.razozaz-output 0" && line.find("/.razozaz-output") != 0) lines.insert(line);
  }
  for (const auto &l : lines) out += l + "\n";
  return out;
}

// The lines of the example's settings, as --check prints them.
const char kExampleSettings[] =
    "■ Settings in razozaz.ini:\n"
    "    SharedFileTimeOut=30\n"
    "    TempDirectory=temp/\n"
    "    DecompressNodeListsAndDiffs=1\n"
    "    PathToDiffs=incoming/\n"
    "    PathToLists=incoming/\n"
    "    DeleteNodeDiffs=1\n"
    "    DeleteOldNodeList=1\n"
    "    ArchiveNewNodeList=1\n"
    "    NewNodeListArchiveName=nodelist/NODELIST.ZIP\n"
    "    DeleteNNLArchiveIfExists=1\n"
    "    NNLCommentFile=\n"
    "    NNLArchiver=1\n"
    "    MoveNNL=1\n"
    "    MoveTo=nodelist/\n"
    "    OverwriteExisting=1\n"
    "    RenameWithMove=0\n"
    "    NewName=NODELIST.TXT\n"
    "    NodeListName=NODELIST\n"
    "    NodeDiffName=NODEDIFF\n"
    "    NewNodeListName=NODELIST\n"
    "    LogFile=razozaz.log\n"
    "    ArchiverTimeOut=300\n"
    "    MakeNodeDiffTo=\n"
    "    MakeNodeDiffName=\n"
    "    StaleAfterDays=21\n";

// Text of --check with the example's directories as the example writes
// them: ".\temp\" and the like in the Windows example.
std::string as_written(std::string text) {
#if defined(_WIN32)
  for (const char *dir : {"temp/", "incoming/", "nodelist/"}) {
    std::string from = dir;
    std::string to = ".\\" + from.substr(0, from.size() - 1) + "\\";
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
  }
#endif
  return text;
}

// What --check says of a program of the example: where it is found, or,
// for an unpacking program that is not there, its warning.
std::string runs(const char *key, const char *archiver, const std::string &program) {
  std::string file = program_file(program);
  if (!file.empty())
    return std::string("    ") + key + " of " + archiver + " runs " + native_path(file) + "\n";
  return std::string("■ Warning: Setting ") + key + " of archiver " + archiver + " runs " +
         program + ", which is found neither as given, nor beside the settings file or "
         "razozaz, nor on PATH: an archive of " + archiver + " that arrives is not unpacked, "
         "and the run ends with 10.\n";
}

// The settings lines of the example of this OS, and the archivers' with
// where each program is found, those of ARC's script for sh included:
// the Windows example lists ARJ before ARC,
// unpacks ARJ with the 7z.exe of an installed 7-Zip and ARC with an
// arc.exe of the operator's own, neither of which the tests have.
std::string example_settings() {
  std::string text = as_written(kExampleSettings);
#if defined(_WIN32)
  text += "    Archiver 1=ZIP\n" + runs("Uncompress", "ZIP", "7za.exe") + "    Archiver 2=ARJ\n" +
          runs("Uncompress", "ARJ", "C:\\Program Files\\7-Zip\\7z.exe") +
          "    Archiver 3=ARC\n" + runs("Uncompress", "ARC", "arc.exe") +
          runs("Compress", "ZIP", "7za.exe");
#else
  text += "    Archiver 1=ZIP\n" + runs("Uncompress", "ZIP", "unzip") + "    Archiver 2=ARC\n" +
          runs("Uncompress", "ARC", "sh") + runs("Uncompress", "ARC", "cp") +
          runs("Uncompress", "ARC", "arc") + runs("Uncompress", "ARC", "rm") +
          "    Archiver 3=ARJ\n" + runs("Uncompress", "ARJ", "arj") +
          runs("Compress", "ZIP", "zip");
#endif
  return text;
}

// The example setup is clean; checking it unpacks, applies, moves and
// clears away nothing, not even a file a killed run left.
TEST(Check, TheExampleSetupIsCleanAndNothingChanges) {
  // The packing program; the others, when missing, are warned of.
  SKIP_IF_MISSING(missing_archivers({kZip}));
  RunSetup s;
  std::string examples = std::string(RAZOZAZ_SOURCE_DIR) + "/examples/";
  write_file(s.dir.at("razozaz.ini"), read_file(example_ini_path()));
  make_dir(s.dir.at("incoming"));
  make_dir(s.dir.at("nodelist"));
  write_file(s.temp("NODELIST.362"), read_file(examples + "weekly/NODELIST.362"));
  write_file(s.dir.at("incoming/NODEDIFF.004"), read_file(examples + "weekly/NODEDIFF.004"));
  write_file(s.temp(".razozaz-2147483646-1"), "left by a killed run");
  std::string before = tree(s.dir.path());
  RunResult r = s.run({"--check"});
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(banner_text() + example_settings() + "■ No problems found in the settings.\n" +
                as_written("■ Arrived: incoming/NODEDIFF.004, a nodediff for the list of "
                           "day 362 of 2026.\n"
                           "■ Plan of the next run:\n"
                           "    No list is installed yet.\n"
                           "    Starting list: temp/NODELIST.362, day 362 of 2026, CRC matches\n"
                           "    Nodediff 1: incoming/NODEDIFF.004, makes the list of day 4 of "
                           "2027\n"
                           "    It would be packed into nodelist/NODELIST.ZIP by archiver 1.\n"
                           "    It would be moved to nodelist/NODELIST.004.\n"
                           "    The run would end with 0.\n"),
            r.output);
  EXPECT_EQ(before, tree(s.dir.path()));
}

// --check looks into the incoming files in a scratch directory of the
// system's temp directory, and leaves nothing there.
TEST(Check, LeavesAnEmptyTempDirectoryOfTheSystemEmpty) {
  RunSetup s;
  make_dir(s.dir.at("in"));
  make_dir(s.dir.at("tmp"));
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}});
  // Lists and nodediffs start with ";A T", which makes them COPY's files.
  write_file(s.dir.at("razozaz.ini"),
             read_file(s.dir.at("razozaz.ini")) + copy_archiver("59,65,32,84"));
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.dir.at("in/NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  const std::string tmp = s.dir.at("tmp");
  RunResult r =
      run_razozaz(s.dir.path(), {"--check"}, {"TMPDIR=" + tmp, "TEMP=" + tmp, "TMP=" + tmp});
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_THAT(r.output, testing::HasSubstr("    Nodediff 1: in/NODEDIFF.126, makes the list of "
                                           "day 126 of 1996\n"));
  EXPECT_THAT(names_in(tmp), testing::IsEmpty());
}

struct MistakeCase {
  const char *name;
  std::map<std::string, std::string> settings;  // changes to RunSetup's razozaz.ini
  std::string more;                              // text added to the file
  std::string problem;                           // the one line that must be printed
  std::string first = "";                        // text put first in section Options
  bool incoming = false;                         // in/ is made, for incoming directories
};

class CheckMistake : public testing::TestWithParam<MistakeCase> {};

// Each setup has one mistake: its line, one problem counted, exit 7.
TEST_P(CheckMistake, IsReportedAsOneLineNamingTheKey) {
  const MistakeCase &c = GetParam();
  if (std::string(c.name).rfind("read_only", 0) == 0)
    SKIP_ON_WINDOWS("the read-only attribute of a directory does not stop writing there");
  RunSetup s;
  s.write_ini(c.settings);
  std::string ini = read_file(s.dir.at("razozaz.ini")) + c.more;
  ini.insert(std::string("[Options]\n").size(), c.first);
  write_file(s.dir.at("razozaz.ini"), ini);
  make_dir(s.dir.at("read_only"));
  change_mode(s.dir.at("read_only"), 0555);
  if (c.incoming) make_dir(s.dir.at("in"));
  RunResult r = s.run({"--check"});
  EXPECT_EQ(7, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("\n" + c.problem + "\n")) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("\n■ 1 problem found in the settings.\n"))
      << r.output;
  // A run with the same settings stops before any file is touched, with the
  // same line; a missing packing program is the one mistake a run does not
  // stop for: its packing then fails with a line of its own.
  if (std::string(c.name).find("program_missing") != std::string::npos) return;
  write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  RunResult run = s.run();
  EXPECT_EQ(7, run.exit_code) << run.output;
  EXPECT_EQ(0u, run.output.find(banner_text() + c.problem + "\n")) << run.output;
  EXPECT_EQ((std::vector<std::string>{"NODEDIFF.126", "NODELIST.119"}), names_in(s.temp("")));
}

// The number under which section Archivers of the example lists name.
int example_archiver_number(std::string archivers, const std::string &name) {
  archivers.erase(std::remove(archivers.begin(), archivers.end(), '\r'), archivers.end());
  for (int n = 1; n < 10; ++n)
    if (archivers.find("\n" + std::to_string(n) + "=" + name + "\n") != std::string::npos)
      return n;
  return 0;
}

// Of the example archivers, ARC alone cannot hold a list named longer than
// 8 + 3 characters (arc asks whether to cut the name, for ever): --check
// names it, and the run stops before it packs, as --check says.
TEST(Check, NamesAPackingArchiverThatCannotHoldTheListsName) {
  for (const char *name : {"ZIP", "ARC", "ARJ"}) {
    for (const char *base : {"TIDEWATER", "TIDEWATR"}) {
      SCOPED_TRACE(std::string(name) + " " + base);
      RunSetup s;
      const std::string archivers = example_archivers();
      int number = example_archiver_number(archivers, name);
      ASSERT_NE(0, number) << name;
      s.write_ini({{"ArchiveNewNodeList", "1"},
                   {"NNLArchiver", std::to_string(number)},
                   {"NodeListName", base},
                   {"NodeDiffName", "TIDEDIFF"},
                   {"NewNodeListName", base}});
      write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) + archivers);
      const std::string problem = "■ Setting NNLArchiver names archiver ARC, whose archives hold "
                                  "names of 8 + 3 characters, not TIDEWATER.353; set "
                                  "NewNodeListName to 8 characters at most, or pack with "
                                  "another archiver.\n";
      bool named = std::string(name) == "ARC" && std::string(base) == "TIDEWATER";
      RunResult check = s.run({"--check"});
      EXPECT_EQ(named, check.output.find(problem) != std::string::npos) << check.output;
      if (!named) continue;
      EXPECT_EQ(7, check.exit_code) << check.output;
      write_file(s.temp("TIDEWATER.119"), list_of(119, 1996));
      RunResult run = s.run();
      EXPECT_EQ(7, run.exit_code) << run.output;
      EXPECT_NE(std::string::npos, run.output.find(problem)) << run.output;
    }
  }
}

// The list a run makes under another base name is installed, but --check
// warns that next week's run looks for the base name of lists.
TEST(Check, WarnsWhenTheNewListHasAnotherBaseName) {
  RunSetup s;
  s.write_ini({{"NewNodeListName", "OTHER"}});
  RunResult r = s.run({"--check"});
  // No list at hand yet: --check ends with the 1 the plan states.
  EXPECT_EQ(1, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos,
            r.output.find("    (NewNodeListName is not NodeListName: the list made is "
                          "installed, but next week's run looks for lists named NODELIST)\n"))
      << r.output;
}

// Definitions that lack one thing each, for the archiver rows.
const std::string kZipSignature = "AS1=80\nAS2=75\nAS3=3\n";

INSTANTIATE_TEST_SUITE_P(
    Table, CheckMistake,
    testing::Values(
        MistakeCase{"unknown_key", {}, "MoveNN=1\n", "■ Unknown key MoveNN in section Options."},
        MistakeCase{"unknown_first_key",
                    {},
                    "",
                    "■ Unknown key TempDir in section Options.",
                    "TempDir=temp/\n"},
        MistakeCase{"flag_word",
                    {{"ArchiveNewNodeList", "Yes"}},
                    "",
                    "■ Setting ArchiveNewNodeList=Yes is not 0 or 1."},
        MistakeCase{"flag_of_other_low_bits",
                    {{"MoveNNL", "257"}},
                    "",
                    "■ Setting MoveNNL=257 is not 0 or 1."},
        MistakeCase{"time_out_no_number",
                    {{"SharedFileTimeOut", "soon"}},
                    "",
                    "■ Setting SharedFileTimeOut=soon is not a number from -32768 to 32767."},
        // A number is an optional sign and digits, within the key's range;
        // the store alone would read these as 12, 0, 1, 2, 5 and 30.
        MistakeCase{"number_with_trailing_letters",
                    {{"SharedFileTimeOut", "12abc"}},
                    "",
                    "■ Setting SharedFileTimeOut=12abc is not a number from -32768 to 32767."},
        MistakeCase{"number_in_hex",
                    {{"SharedFileTimeOut", "0x10"}},
                    "",
                    "■ Setting SharedFileTimeOut=0x10 is not a number from -32768 to 32767."},
        MistakeCase{"number_with_exponent",
                    {{"SharedFileTimeOut", "1e3"}},
                    "",
                    "■ Setting SharedFileTimeOut=1e3 is not a number from -32768 to 32767."},
        MistakeCase{"number_past_32_bits",
                    {{"SharedFileTimeOut", "4294967298"}},
                    "",
                    "■ Setting SharedFileTimeOut=4294967298 is not a number from -32768 to "
                    "32767."},
        MistakeCase{"number_with_a_unit_word",
                    {{"ArchiverTimeOut", "5 minutes"}},
                    "",
                    "■ Setting ArchiverTimeOut=5 minutes is not a number from -32768 to 32767."},
        MistakeCase{"number_with_a_unit_letter",
                    {{"SharedFileTimeOut", "30s"}},
                    "",
                    "■ Setting SharedFileTimeOut=30s is not a number from -32768 to 32767."},
        MistakeCase{"negative_flag",
                    {{"DeleteNodeDiffs", "-1"}},
                    "",
                    "■ Setting DeleteNodeDiffs=-1 is not 0 or 1."},
        MistakeCase{"negative_archiver_number",
                    {{"NNLArchiver", "-1"}},
                    "",
                    "■ Setting NNLArchiver=-1 is not a number from 0 to 255."},
        // Which of two lines wins is not guessed: the run takes the first,
        // other readers of such files the last.
        MistakeCase{"key_set_twice",
                    {{"LogFile", "second.log"}},
                    "",
                    "■ Setting LogFile is set twice: \"LogFile=first.log\" and "
                    "\"LogFile=second.log\"; keep one.",
                    "LogFile=first.log\n"},
        MistakeCase{"key_set_twice_on_lines_one_after_the_other",
                    {},
                    "",
                    "■ Setting LogFile is set twice: \"LogFile=first.log\" and "
                    "\"LogFile=second.log\"; keep one.",
                    "LogFile=first.log\nLogFile=second.log\n"},
        MistakeCase{"key_set_twice_in_another_case_and_section",
                    {},
                    "[Options]\nsharedfiletimeout=5\n",
                    "■ Setting SharedFileTimeOut is set twice: \"SharedFileTimeOut=2\" and "
                    "\"sharedfiletimeout=5\"; keep one."},
        MistakeCase{"missing_directory",
                    {{"TempDirectory", "nowhere"}},
                    "",
                    "■ Setting TempDirectory names the directory " + native_path("nowhere/") +
                        ", which does not exist."},
        MistakeCase{"packing_archiver_out_of_range",
                    {{"NNLArchiver", "256"}},
                    "",
                    "■ Setting NNLArchiver=256 is not a number from 0 to 255."},
        // CI runs as root, who may write anywhere: the directory's mode is what counts.
        MistakeCase{"read_only_temp_directory",
                    {{"TempDirectory", "read_only"}},
                    "",
                    "■ Setting TempDirectory names the directory " + native_path("read_only/") +
                        ", which cannot be written."},
        MistakeCase{"read_only_directory",
                    {{"MoveNNL", "1"}, {"MoveTo", "read_only"}},
                    "",
                    "■ Setting MoveTo names the directory " + native_path("read_only/") +
                        ", which cannot be written."},
        MistakeCase{"missing_base_name",
                    {{"NewNodeListName", ""}},
                    "",
                    "■ Setting NewNodeListName in razozaz.ini is missing."},
        MistakeCase{"archiver_section_missing",
                    {},
                    "[Archivers]\n1=ZIP\n",
                    "■ Setting 1 of section Archivers names the section ZIP, which is missing."},
        MistakeCase{"signature_key_missing",
                    {},
                    "[Archivers]\n1=ZIP\n[ZIP]\n" + kZipSignature,
                    "■ Setting AS4 of archiver ZIP is missing."},
        MistakeCase{"signature_key_no_number",
                    {},
                    "[Archivers]\n1=ZIP\n[ZIP]\n" + kZipSignature + "AS4=four\n",
                    "■ Setting AS4 of archiver ZIP is not a number from -1 to 255."},
        MistakeCase{"template_without_its_destination",
                    {},
                    "[Archivers]\n1=ZIP\n[ZIP]\n" + kZipSignature + "AS4=4\nCompress=zip -j ^s\n",
                    "■ Setting Compress of archiver ZIP lacks \"^d\"."},
        MistakeCase{"comment_without_its_source",
                    {},
                    "[Archivers]\n1=ZIP\n[ZIP]\n" + kZipSignature + "AS4=4\nComment=zip -z -q ^d\n",
                    "■ Setting Comment of archiver ZIP lacks \"^s\"."},
        MistakeCase{"comment_without_its_destination",
                    {},
                    "[Archivers]\n1=ZIP\n[ZIP]\n" + kZipSignature + "AS4=4\nComment=zip -z -q < ^s\n",
                    "■ Setting Comment of archiver ZIP lacks \"^d\"."},
        MistakeCase{"template_with_its_source_in_quotes",
                    {},
                    "[Archivers]\n1=ZIP\n[ZIP]\n" + kZipSignature +
                        "AS4=4\nUncompress=unzip -o \"^s\" -d ^d\n",
                    "■ Setting Uncompress of archiver ZIP puts \"^s\" or \"^d\" inside quotes; "
                    "write them bare, razozaz quotes the values itself."},
        MistakeCase{"template_with_a_quote_left_open",
                    {},
                    "[Archivers]\n1=ZIP\n[ZIP]\n" + kZipSignature +
                        "AS4=4\nUncompress=unzip -o ^s -d ^d\"\n",
                    "■ Setting Uncompress of archiver ZIP leaves a quote open."},
        MistakeCase{"packing_program_missing_in_a_quoted_directory",
                    {{"ArchiveNewNodeList", "1"}, {"NNLArchiver", "1"}},
                    "[Archivers]\n1=ZIP\n[ZIP]\n" + kZipSignature +
                        "AS4=4\nUncompress=no-such-unpacker ^s ^d\n"
                        "Compress=\"no such dir/pack\" ^d ^s\n",
                    "■ Setting Compress of archiver ZIP runs no such dir/pack, which is found "
                    "neither as given, nor beside the settings file or razozaz, nor on PATH."},
        MistakeCase{"packing_archiver_without_definition",
                    {{"ArchiveNewNodeList", "1"}, {"NNLArchiver", "4"}},
                    "",
                    "■ Setting NNLArchiver is 4, which names no archiver in section Archivers."},
        // Two outputs that the settings put under one name, or an output
        // that would come back as an incoming file.
        MistakeCase{"hub_nodediffs_named_as_the_lists_beside_them",
                    {{"MoveNNL", "1"},
                     {"MakeNodeDiffTo", "dest"},
                     {"NodeDiffName", "NODELIST"},
                     {"MakeNodeDiffName", "nodelist"}},
                    "",
                    "■ Settings MakeNodeDiffTo and MoveTo put the hub's nodediffs (nodelist.*) "
                    "and the installed lists (NODELIST) in one directory under one name; set "
                    "MakeNodeDiffName or another MakeNodeDiffTo."},
        MistakeCase{"hub_nodediffs_where_they_come_back",
                    {{"DecompressNodeListsAndDiffs", "1"}, {"MakeNodeDiffTo", "in"}},
                    "",
                    "■ Setting MakeNodeDiffTo puts the hub's nodediffs (NODEDIFF.*) where the run "
                    "brings in lists and nodediffs; they would come back as incoming files.",
                    "", true},
        MistakeCase{"archive_named_as_a_list",
                    {{"MoveNNL", "1"},
                     {"ArchiveNewNodeList", "1"},
                     {"NewNodeListArchiveName", "dest/NODELIST.119"}},
                    example_archivers(),
                    "■ Setting NewNodeListArchiveName (dest/NODELIST.119) is named like the "
                    "installed lists in dest/; give the archive another name."},
        MistakeCase{"archive_where_it_comes_back",
                    {{"DecompressNodeListsAndDiffs", "1"},
                     {"ArchiveNewNodeList", "1"},
                     {"NewNodeListArchiveName", "in/NODELIST.ZIP"}},
                    example_archivers(),
                    "■ Setting NewNodeListArchiveName (in/NODELIST.ZIP) lies where the run brings "
                    "in lists and nodediffs, under such a name; it would come back as an incoming "
                    "file.",
                    "", true}),
    [](const testing::TestParamInfo<MistakeCase> &info) { return info.param.name; });

// A file of several mistakes reports each, and a missing time-out says
// what the run waits instead.
TEST(Check, CountsEveryMistakeAndSaysWhatAMissingTimeOutWaits) {
  RunSetup s;
  s.write_ini({{"DeleteNodeDiffs", "on"}, {"NodeListName", ""}});
  std::string ini = read_file(s.dir.at("razozaz.ini"));
  ini.erase(ini.find("SharedFileTimeOut=2\n"), strlen("SharedFileTimeOut=2\n"));
  write_file(s.dir.at("razozaz.ini"), ini + example_archivers());
  RunResult r = s.run({"--check"});
  EXPECT_EQ(7, r.exit_code);
  EXPECT_NE(std::string::npos,
            r.output.find("    SharedFileTimeOut is not set\n    (the run waits 60 seconds)\n"))
      << r.output;
  EXPECT_NE(std::string::npos, r.output.find("\n■ 2 problems found in the settings.\n")) << r.output;
}

// A remark too long for the settings file's line buffer is skipped whole:
// the key at its end is neither read nor shown.
TEST(Check, AKeyAtTheEndOfALongRemarkIsNotRead) {
  RunSetup s;
  s.write_ini({{"MoveTo", "dest/"}});
  std::string ini = read_file(s.dir.at("razozaz.ini"));
  // 600 bytes whose last 89, read as a line of their own, would set MoveTo.
  const std::string remark = ";" + std::string(510, 'x') + std::string(77, ' ') + "MoveTo=evil/\n";
  ini.insert(ini.find("[Options]\n") + strlen("[Options]\n"), remark);
  write_file(s.dir.at("razozaz.ini"), ini);
  RunResult r = s.run({"--check"});
  EXPECT_EQ(1, r.exit_code) << r.output;  // no list at hand yet
  EXPECT_NE(std::string::npos, r.output.find("    MoveTo=dest/\n")) << r.output;
  EXPECT_EQ(std::string::npos, r.output.find("evil")) << r.output;
}

}  // namespace
