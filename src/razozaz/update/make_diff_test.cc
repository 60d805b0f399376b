#include "make_diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "captured_stdout.h"
#include "config_info.h"
#include "diff_check.h"
#include "nlnames.h"
#include "nodediff.h"
#include "nodelist_fixture.h"
#include "scratch.h"
#include "text.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The text without its CR bytes and without what follows a 0x1A.
std::string text_lines(std::string text) {
  size_t mark = text.find('\x1A');
  if (mark != std::string::npos) text.erase(mark);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Added and deleted lines and commands of a nodediff, read as the applier
// reads it.
struct ScriptCount {
  uint64_t added = 0, deleted = 0, commands = 0;
};

ScriptCount count_script(const std::string &diff) {
  ScriptCount c;
  std::vector<std::string> lines = split_lines(diff);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    long n = std::strtol(line.c_str() + 1, nullptr, 10);
    ++c.commands;
    if (line[0] == 'A') c.added += static_cast<uint64_t>(n), i += static_cast<size_t>(n);
    if (line[0] == 'D') c.deleted += static_cast<uint64_t>(n);
  }
  return c;
}

// Applies the diff at diff_path to old_path as a weekly run does, in dir,
// and returns the new list it made ("" when it failed).
std::string apply_diff(const ScratchDir &dir, const std::string &old_path,
                       const std::string &diff_path) {
  ConfigInfo settings{};
  copy_text(settings.TempDirectory, sizeof settings.TempDirectory, (dir.path() + "/").c_str());
  copy_text(settings.NewNodeListName, sizeof settings.NewNodeListName, "APPLIED");
  char made[kTextSize] = "";
  CapturedStdout out;
  int result = nodediff_made(settings, old_path.c_str(), diff_path.c_str(), made, false, nullptr);
  if (result != kDiffApplied) return "";
  std::string list = read_file(made);
  std::remove(made);
  return list;
}

// Checks the form of a script made for old_list: its first line, CR LF
// line ends, no 0x1A.
void expect_network_form(const std::string &diff, const std::string &old_list) {
  std::string first = text_lines(old_list.substr(0, old_list.find('\n') + 1));
  first.insert(first.size() - 1, "\r");
  EXPECT_EQ(first, diff.substr(0, first.size()));
  EXPECT_EQ(std::string::npos, diff.find('\x1A'));
  for (size_t i = diff.find('\n'); i != std::string::npos; i = diff.find('\n', i + 1))
    ASSERT_EQ('\r', diff[i - 1]) << "at byte " << i;
}

// One round trip: the old list's body, the new one's, and what the script
// must edit at least (the header line always changes: one deleted and one
// added line of it are counted here too).
struct RoundTrip {
  const char *name;
  std::vector<std::string> old_body;
  std::vector<std::string> new_body;
  uint64_t edited;    // added and deleted lines of a minimal script
  uint64_t commands;  // commands of the fewest among those
  int form;           // 0 CR LF, 1 both with a 0x1A end mark, 2 LF only
};

const std::vector<std::string> kNodes = {
    "Zone,9,Testnet_Zone,Marrowick_TW,Ada_Quill,-Unpublished-,300,CM,XA",
    "Host,901,Marrowick_Net,Marrowick_TW,Dessa_Holl,99-41-555-0101,9600,CM",
    ",1,Lamplighter,Marrowick_TW,Fenna_Dall,99-41-555-0111,9600,CM,XA",
    ",2,Gull_Point,Gull_Point_TW,Garvin_Oak,99-41-555-0112,9600,XA",
    ",3,Quiet_Harbour,Marrowick_TW,Hester_Brin,-Unpublished-,9600,XA",
};
const std::string kNew = ",4,Copper_Kettle,Saltmere_TW,Iver_Pen,99-41-555-0114,9600,CM";
const std::string kRemark = ";S";

std::vector<std::string> nodes_with(std::vector<std::pair<size_t, std::string>> inserts,
                                    std::vector<size_t> removed = {}) {
  std::vector<std::string> lines;
  for (size_t i = 0; i <= kNodes.size(); ++i) {
    for (const auto &in : inserts)
      if (in.first == i) lines.push_back(in.second);
    if (i < kNodes.size() && std::find(removed.begin(), removed.end(), i) == removed.end())
      lines.push_back(kNodes[i]);
  }
  return lines;
}

class MakeDiffRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(MakeDiffRoundTrip, TurnsTheOldListIntoTheNewOne) {
  const RoundTrip &t = GetParam();
  ScratchDir dir;
  std::string old_list = make_nodelist(362, 2026, t.old_body);
  std::string new_list = make_nodelist(4, 2027, t.new_body);
  if (t.form == 1) old_list += "\x1A", new_list += "\x1A";
  if (t.form == 2) old_list = lf_only(old_list), new_list = lf_only(new_list);
  write_file(dir.at("NODELIST.362"), old_list);
  write_file(dir.at("NODELIST.004"), new_list);
  MadeDiff made{};
  int result;
  {
    CapturedStdout out;
    result = make_nodediff(ConfigInfo{}, dir.at("NODELIST.362").c_str(), dir.at("NODELIST.004").c_str(),
                           dir.at("NODEDIFF.004").c_str(), false, &made);
  }
  ASSERT_EQ(0, result);
  std::string diff = read_file(dir.at("NODEDIFF.004"));
  expect_network_form(diff, old_list);
  ScriptCount count = count_script(diff);
  EXPECT_EQ(t.edited, count.added + count.deleted);
  EXPECT_EQ(t.commands, count.commands);
  EXPECT_EQ(made.added, count.added);
  EXPECT_EQ(made.deleted, count.deleted);
  EXPECT_EQ(static_cast<long long>(diff.size()), made.bytes);
  std::string applied = apply_diff(dir, dir.at("NODELIST.362"), dir.at("NODEDIFF.004"));
  EXPECT_EQ(text_lines(new_list), text_lines(applied));
  // The network's form: CR LF lines, and the 0x1A end mark when the old
  // list had one.
  std::string network_form = make_nodelist(4, 2027, t.new_body) + (t.form == 1 ? "\x1A" : "");
  EXPECT_EQ(network_form, applied) << "the result is in the network's form";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeDiffRoundTrip,
    ::testing::Values(
        // Header: D1 A1 <header>; then the body's own commands.
        RoundTrip{"Same", kNodes, kNodes, 2, 3, 0},
        RoundTrip{"AddedAtStart", kNodes, nodes_with({{0, kNew}}), 3, 3, 0},
        RoundTrip{"AddedAtEnd", kNodes, nodes_with({{5, kNew}}), 3, 4, 0},
        RoundTrip{"AddedInMiddle", kNodes, nodes_with({{3, kNew}}), 3, 5, 0},
        RoundTrip{"Deleted", kNodes, nodes_with({}, {2}), 3, 5, 0},
        RoundTrip{"Changed", kNodes, nodes_with({{2, kNew}}, {2}), 4, 6, 0},
        RoundTrip{"Moved", kNodes, nodes_with({{5, kNodes[1]}}, {1}), 4, 6, 0},
        RoundTrip{"DuplicatedLines", nodes_with({{1, kRemark}, {2, kRemark}}),
                  nodes_with({{1, kRemark}, {2, kRemark}, {3, kRemark}}), 3, 5, 0},
        RoundTrip{"DuplicateRemoved", nodes_with({{1, kRemark}, {2, kRemark}, {4, kRemark}}),
                  nodes_with({{1, kRemark}, {4, kRemark}}), 3, 5, 0},
        RoundTrip{"EmptyBodyFilled", {}, kNodes, 7, 2, 0},
        RoundTrip{"BodyEmptied", kNodes, {}, 7, 2, 0},
        RoundTrip{"EndMarks", kNodes, nodes_with({{2, kNew}}, {2}), 4, 6, 1},
        RoundTrip{"LfOnly", kNodes, nodes_with({{2, kNew}}, {2}), 4, 6, 2}),
    [](const ::testing::TestParamInfo<RoundTrip> &info) { return std::string(info.param.name); });

// What a refused make leaves: the code, and no file beside the inputs.
class MakeDiffRefusal : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.at("OLD"), make_nodelist(362, 2026, kNodes));
    write_file(dir.at("NEW"), make_nodelist(4, 2027, nodes_with({{2, kNew}})));
  }
  int make(const std::string &old_name, const std::string &new_name, bool force = false) {
    CapturedStdout out;
    int result = make_nodediff(ConfigInfo{}, dir.at(old_name).c_str(), dir.at(new_name).c_str(),
                               dir.at("DIFF").c_str(), force, nullptr);
    said = out.text();
    return result;
  }
  ScratchDir dir;
  std::string said;
};

// A file that is no list is named for what it is before any CRC is
// checked: a nodediff (which carries a list's header line and so would
// fail only its CRC), an empty file, one without a header line.
TEST_F(MakeDiffRefusal, EachRefusalHasItsCodeAndWritesNothing) {
  std::string bad_crc = make_nodelist(4, 2027, kNodes);
  bad_crc.replace(bad_crc.find(" : ") + 3, 5, "00001");
  write_file(dir.at("BADCRC"), bad_crc);
  write_file(dir.at("NOLIST"), "Zone,9,Testnet_Zone\r\n,1,Node\r\n");
  write_file(dir.at("EMPTY"), "");
  write_file(dir.at("NODEDIFF"), make_nodediff(read_file(dir.at("OLD")), read_file(dir.at("NEW"))));
  write_file(dir.at("OLDER"), make_nodelist(355, 2026, kNodes));
  write_file(dir.at("COPY"), read_file(dir.at("OLD")));
  const std::string no_list = " is no node list: its first line gives no day number, year and CRC!";
  const std::string empty = " is empty, not a node list!";
  const std::string diff = " is a nodediff for the list of day 362 of 2026, not a node list!";
  const std::string same = " are the same issue of the list of day 362 of 2026 (the same first "
                           "line); there is no nodediff to make!";
  struct Case {
    const char *old_name, *new_name;
    int code;
    std::string line;
  } cases[] = {
      {"MISSING", "NEW", 1, "Could not access the nodelist"},
      {"NOLIST", "NEW", 1, "NOLIST" + no_list},
      {"OLD", "NOLIST", 1, "NOLIST" + no_list},
      {"EMPTY", "NEW", 1, "EMPTY" + empty},
      {"OLD", "EMPTY", 1, "EMPTY" + empty},
      {"NODEDIFF", "NEW", 1, "NODEDIFF" + diff},
      {"OLD", "NODEDIFF", 1, "NODEDIFF" + diff},
      {"OLD", "BADCRC", 6, "CRC 00001 does not match"},
      {"OLD", "OLDER", 3, "is not newer than"},
      {"OLD", "OLD", 3, "and " + dir.at("OLD") + same},
      {"OLD", "COPY", 3, "and " + dir.at("COPY") + same},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.old_name) + " " + c.new_name);
    std::vector<std::string> before = names_in(dir.path());
    EXPECT_EQ(c.code, make(c.old_name, c.new_name));
    EXPECT_THAT(said, HasSubstr(c.line));
    if (c.code == 1) {
      EXPECT_THAT(said, Not(HasSubstr("does not match")));
    }
    EXPECT_EQ(before, names_in(dir.path()));
  }
}

// A re-issue of the day's list (the same date, another body and so
// another CRC in its first line) is made: the nodediff applies to the
// first issue and gives the re-issue byte for byte.
TEST_F(MakeDiffRefusal, AReissueOfTheSameDayIsMade) {
  const std::string reissue = make_nodelist(362, 2026, nodes_with({{1, kNew}}));
  write_file(dir.at("REISSUE"), reissue);
  EXPECT_EQ(0, make("OLD", "REISSUE")) << said;
  EXPECT_EQ(reissue, apply_diff(dir, dir.at("OLD"), dir.at("DIFF")));
}

TEST_F(MakeDiffRefusal, AnExistingDiffIsReplacedOnlyWithForce) {
  write_file(dir.at("DIFF"), "mine");
  EXPECT_EQ(4, make("OLD", "NEW"));
  EXPECT_NE(std::string::npos, said.find("--force")) << said;
  EXPECT_EQ("mine", read_file(dir.at("DIFF")));
  EXPECT_EQ(0, make("OLD", "NEW", true));
  EXPECT_EQ(make_nodelist(4, 2027, nodes_with({{2, kNew}})),
            apply_diff(dir, dir.at("OLD"), dir.at("DIFF")));
  EXPECT_EQ((std::vector<std::string>{"DIFF", "NEW", "OLD"}), names_in(dir.path()));
}

// A list whose bytes the applier cannot give back (one line that ends in
// LF alone among CR LF lines, its CRC taken over those bytes: the applier
// writes every line end as CR LF) fails the check: nothing is written, and
// the line says so.
TEST_F(MakeDiffRefusal, AScriptThatDoesNotGiveTheNewListIsNotKept) {
  std::vector<std::string> body = kNodes;
  body[2] += "\nX";
  std::string odd = make_nodelist(4, 2027, body);
  write_file(dir.at("ODD"), odd);
  int code = make("OLD", "ODD");
  EXPECT_NE(0, code);
  EXPECT_NE(std::string::npos, said.find("nothing written")) << said;
  EXPECT_EQ((std::vector<std::string>{"NEW", "ODD", "OLD"}), names_in(dir.path()));
}

// The real lists of four networks: every consecutive pair is made into a
// nodediff that gives the newer list, and where the network published its
// own nodediff for the pair, ours edits no more lines than it does.
std::string data_dir(const std::string &network) {
  return std::string(RAZOZAZ_SOURCE_DIR) + "/tests/data/realdata/" + network;
}

struct DatedFile {
  int year, day;
  std::string path;
  bool operator<(const DatedFile &o) const { return std::tie(year, day) < std::tie(o.year, o.day); }
};

// The lists and the nodediffs in dir, each ordered by the date of its
// first line.
void files_in(const std::string &dir, std::vector<DatedFile> *lists,
              std::vector<DatedFile> *diffs) {
  for (const std::string &name : names_in(dir)) {
    std::string path = dir + "/" + name;
    int16_t day = 0, year = 0;
    if (name == "README.md" || GetNLDay(path.c_str(), day, year, 0) != 0) continue;
    std::vector<std::string> lines = split_lines(read_file(path));
    bool is_diff = lines.size() > 1 && (lines[1][0] == 'A' || lines[1][0] == 'C' || lines[1][0] == 'D') &&
                   isdigit(static_cast<unsigned char>(lines[1][1]));
    uint16_t embedded = 0, calculated = 0;
    // A list published with a header that its body does not match is
    // refused, as it should be; it has no place in the pairs.
    if (!is_diff && check_list(path.c_str(), &embedded, &calculated, 0) != kListGood) continue;
    (is_diff ? diffs : lists)->push_back({year, day, path});
  }
  std::sort(lists->begin(), lists->end());
}

// The first line of the file at path, without its line end.
std::string first_line_of(const std::string &path) {
  return text_lines(split_lines(read_file(path)).at(0));
}

class RealPairs : public ::testing::TestWithParam<const char *> {};

TEST_P(RealPairs, EveryConsecutivePairIsMadeExactlyAndNoLarger) {
  std::vector<DatedFile> lists, diffs;
  files_in(data_dir(GetParam()), &lists, &diffs);
  ASSERT_GE(lists.size(), 2u);
  ScratchDir dir;
  for (size_t i = 0; i + 1 < lists.size(); ++i) {
    const std::string &old_path = lists[i].path;
    const std::string &new_path = lists[i + 1].path;
    std::string diff_path = dir.at("made");
    std::remove(diff_path.c_str());
    MadeDiff made{};
    int result;
    {
      CapturedStdout out;
      result = make_nodediff(ConfigInfo{}, old_path.c_str(), new_path.c_str(), diff_path.c_str(), false, &made);
    }
    ASSERT_EQ(0, result) << old_path << " -> " << new_path;
    std::string diff = read_file(diff_path);
    expect_network_form(diff, read_file(old_path));
    EXPECT_EQ(text_lines(read_file(new_path)), text_lines(apply_diff(dir, old_path, diff_path)))
        << old_path << " -> " << new_path;
    for (const DatedFile &theirs : diffs) {
      if (first_line_of(theirs.path) != first_line_of(old_path)) continue;
      ScriptCount network = count_script(read_file(theirs.path));
      EXPECT_LE(made.added + made.deleted, network.added + network.deleted) << theirs.path;
      printf("%s -> %s: ours %llu lines edited, %lld bytes; the network's %llu, %zu bytes\n",
             old_path.c_str() + data_dir("").size(), new_path.c_str() + data_dir("").size(),
             static_cast<unsigned long long>(made.added + made.deleted), made.bytes,
             static_cast<unsigned long long>(network.added + network.deleted),
             read_file(theirs.path).size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, RealPairs,
                         ::testing::Values("fidonet-1997", "tqwnet/chain-2023d048-to-2023d069",
                                           "tqwnet/chain-2025d325-to-2026d002",
                                           "tqwnet/triple-2021d295-to-2021d302",
                                           "tqwnet/triple-2026d002-to-2026d023-arc",
                                           "tqwnet/triple-2026d198-to-2026d233", "fsxnet",
                                           "region65"));

}  // namespace
