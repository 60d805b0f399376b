// --verify: each list's day, year and CRC verdict, one line each, and an
// exit code that says whether all of them can be trusted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_fixture.h"

namespace {

struct VerifyFile {
  const char *name;
  std::string bytes;
};

struct VerifyCase {
  const char *name;
  std::vector<VerifyFile> files;     // written into the scratch directory
  std::vector<std::string> args;     // after --verify
  std::string output;                // after the banner
  int exit_code;
};

// A list whose node line was changed after its CRC was computed.
std::string damaged_list() {
  std::string list = list_of(119, 1996);
  list.replace(list.find("Beacon_Hill"), 11, "Beacon_Hall");
  return list;
}

std::string crc_text(const std::string &list) { return crc_digits(crc_after_first_line(list)); }

const std::string kGood = list_of(119, 1996);

// A file of the demo network as it was issued.
std::string weekly(const char *name) {
  return read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/examples/weekly/" + name);
}

// The reason line after a list that is not there.
const std::string kMissing = "    Reason: No such file or directory.\n";

const std::string kGoodLine = "■ NODELIST.119: day 119 of 1996, CRC " + crc_text(kGood) + " matches.\n";

class Verify : public testing::TestWithParam<VerifyCase> {};

TEST_P(Verify, PrintsOneLineAListAndTheWorstCode) {
  const VerifyCase &c = GetParam();
  ScratchDir dir;
  for (const VerifyFile &f : c.files) write_file(dir.at(f.name), f.bytes);
  std::vector<std::string> args = {"--verify"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  RunResult r = run_razozaz(dir.path(), args);
  EXPECT_EQ(c.exit_code, r.exit_code);
  EXPECT_EQ(banner_text() + c.output, r.output);
  for (const VerifyFile &f : c.files) EXPECT_EQ(f.bytes, read_file(dir.at(f.name)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Verify,
    testing::Values(
        VerifyCase{"good", {{"NODELIST.119", kGood}}, {"NODELIST.119"}, kGoodLine, 0},
        // As a network issues it: the text ends at a 0x1A, which the CRC leaves out.
        VerifyCase{"good_with_end_mark",
                   {{"NODELIST.119", kGood + "\x1A"}},
                   {"NODELIST.119"},
                   kGoodLine,
                   0},
        VerifyCase{"damaged",
                   {{"NODELIST.119", damaged_list()}},
                   {"NODELIST.119"},
                   "■ NODELIST.119: day 119 of 1996, CRC " + crc_text(kGood) +
                       " does not match, calculated " + crc_text(damaged_list()) + "!\n",
                   6},
        // The CRC is that of the CR LF form, which the list was issued in.
        VerifyCase{"lines_ending_in_lf_alone",
                   {{"NODELIST.362", lf_only(weekly("NODELIST.362"))}},
                   {"NODELIST.362"},
                   "■ NODELIST.362: day 362 of 2026, CRC 58751 matches.\n",
                   0},
        VerifyCase{"nodediff",
                   {{"NODEDIFF.004", weekly("NODEDIFF.004")}},
                   {"NODEDIFF.004"},
                   "■ NODEDIFF.004 is a nodediff for the list of day 362 of 2026, not a node "
                   "list!\n",
                   1},
        VerifyCase{"no_header",
                   {{"notes.txt", "Just some text\r\nand more\r\n"}},
                   {"notes.txt"},
                   "■ No day number, year and CRC in the first line of notes.txt!\n",
                   1},
        VerifyCase{"missing", {}, {"NODELIST.126"},
                   "■ Could not access the nodelist NODELIST.126!\n" + kMissing, 1},
        VerifyCase{"one_line_each_and_an_unreadable_one_outweighs_a_bad_crc",
                   {{"NODELIST.119", kGood}, {"NODELIST.126", damaged_list()}},
                   {"NODELIST.119", "NODELIST.126", "NODELIST.133"},
                   kGoodLine + "■ NODELIST.126: day 119 of 1996, CRC " + crc_text(kGood) +
                       " does not match, calculated " + crc_text(damaged_list()) +
                       "!\n■ Could not access the nodelist NODELIST.133!\n" + kMissing,
                   1},
        // The worst code is kept, whatever comes after it.
        VerifyCase{"an_unreadable_one_first_and_a_damaged_one_after",
                   {{"NODELIST.126", damaged_list()}},
                   {"NODELIST.133", "NODELIST.126"},
                   "■ Could not access the nodelist NODELIST.133!\n" + kMissing +
                       "■ NODELIST.126: day 119 of 1996, CRC " + crc_text(kGood) + " does not match, calculated " +
                       crc_text(damaged_list()) + "!\n",
                   1}),
    [](const testing::TestParamInfo<VerifyCase> &info) { return info.param.name; });

// One reader of header lines: a list whose first line holds 511 bytes of
// other text before its header is judged alike by --verify and the run.
TEST(VerifyAndRun, JudgeALongFirstLineAlike) {
  std::vector<std::string> lines = nodes_of_week(126);
  std::string list = make_nodelist(126, 1996, lines);
  std::string junk(511, 'x');
  std::string long_first = junk + list;
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}});
  write_file(s.temp("NODELIST.126"), long_first);
  RunResult verify = s.run({"--verify", "temp/NODELIST.126"});
  RunResult run = s.run();
  EXPECT_EQ(0, verify.exit_code) << verify.output;
  EXPECT_EQ(0, run.exit_code) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("■ Installed dest/NODELIST.126, day 126 of 1996"))
      << run.output;
}

}  // namespace
