// razozaz --make-diff from the command line, and MakeNodeDiffTo in weekly
// runs: a hub that gets full lists passes nodediffs on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "file_text.h"
#include "run_fixture.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The three-digit name of base for day.
std::string day_name(const std::string &base, int day) {
  char name[32];
  snprintf(name, sizeof name, "%s.%03d", base.c_str(), day);
  return name;
}

// Sets up a hub: lists arrive in in/ and are moved to dest/, replacing
// what is there, and the nodediffs go to out/; changes adds settings.
void set_up_hub(RunSetup *hub, std::map<std::string, std::string> changes) {
  make_dir(hub->dir.at("in"));
  make_dir(hub->dir.at("out"));
  changes.insert({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"},
                  {"OverwriteExisting", "1"}, {"MakeNodeDiffTo", "out"}});
  hub->write_ini(changes);
}

// With "-" the nodediff alone goes to standard output, banner and status
// lines held back; its work files go to TMPDIR and are gone after it.
TEST(MakeDiffCommand, ADashWritesTheNodediffAloneToStandardOutput) {
  RunSetup s;
  make_dir(s.dir.at("tmp"));
  write_file(s.dir.at("OLD"), list_of(362, 2026));
  write_file(s.dir.at("NEW"), list_of(4, 2027));
  RunResult r = run_razozaz(s.dir.path(), {"--make-diff", "OLD", "NEW", "-"},
                            {"TMPDIR=" + s.dir.at("tmp")});
  EXPECT_EQ(0, r.exit_code);
  RunResult to_file = s.run({"--make-diff", "OLD", "NEW", "DIFF"});
  EXPECT_EQ(0, to_file.exit_code);
  EXPECT_NE(std::string::npos, to_file.output.find("■ Made the nodediff DIFF from OLD to NEW"))
      << to_file.output;
  EXPECT_EQ(text_from_file_form(read_file(s.dir.at("DIFF"))), r.output);
  EXPECT_EQ(std::vector<std::string>{}, names_in(s.dir.at("tmp")));
}

TEST(MakeDiffCommand, AWrongCommandLineEndsWithOne) {
  RunSetup s;
  write_file(s.dir.at("OLD"), list_of(362, 2026));
  RunResult r = s.run({"--make-diff", "OLD", "NEW"});
  EXPECT_EQ(1, r.exit_code);
  EXPECT_NE(std::string::npos, r.output.find("--make-diff takes three files")) << r.output;
  // A refusal on standard output shows its line where the diff would go.
  RunResult missing = s.run({"--make-diff", "OLD", "NEW", "-"});
  EXPECT_EQ(1, missing.exit_code);
  EXPECT_NE(std::string::npos, missing.output.find("Could not access the nodelist NEW"))
      << missing.output;
}

// Two lists that differ, beside their first lines, only in a pair of lines
// whose 64-bit hashes agree (as the make-diff hashes lines on a
// little-endian machine; elsewhere they differ anyway): lines of one hash
// are compared whole, so the nodediff replaces the line, and a weekly run
// makes the new list from it.
TEST(MakeDiffCommand, LinesOfOneHashAreToldApart) {
  RunSetup s;
  s.write_ini();
  std::vector<std::string> old_nodes = nodes_of_week(362);
  std::vector<std::string> new_nodes = old_nodes;
  old_nodes.insert(old_nodes.begin() + 3, ",1,Node_AAAAAAAA");
  new_nodes.insert(new_nodes.begin() + 3, ",1,XdPgfjcVEjcVG");
  const std::string old_list = make_nodelist(362, 2026, old_nodes);
  const std::string new_list = make_nodelist(4, 2027, new_nodes);
  write_file(s.dir.at("OLD"), old_list);
  write_file(s.dir.at("NEW"), new_list);
  RunResult made = s.run({"--make-diff", "OLD", "NEW", "DIFF"});
  EXPECT_EQ(0, made.exit_code) << made.output;
  ASSERT_TRUE(file_exists(s.dir.at("DIFF"))) << made.output;
  write_file(s.temp("NODELIST.362"), old_list);
  write_file(s.temp("NODEDIFF.004"), read_file(s.dir.at("DIFF")));
  RunResult week = s.run();
  EXPECT_EQ(0, week.exit_code) << week.output;
  EXPECT_EQ(new_list, read_file(s.temp("NODELIST.004")));
}

// What names the list besides its own name.
enum SecondName { kNoSecondName, kSymbolicLink, kHardLink };

// A DIFF that is OLD or NEW under another name or spelling.
struct Collision {
  const char *name;
  const char *diff;  // DIFF as given on the command line
  const char *list;  // the list it names, OLD or NEW
  bool force;
  SecondName second;  // what diff is made beforehand, beside the list
};

void PrintTo(const Collision &c, std::ostream *os) { *os << c.name; }

class MakeDiffCollision : public ::testing::TestWithParam<Collision> {};

// A DIFF that names one of the lists is refused before anything is
// written, --force or not: the lists stay as they were, nothing is added.
TEST_P(MakeDiffCollision, ADiffThatIsOneOfTheListsIsRefused) {
  const Collision &c = GetParam();
  if (c.second == kSymbolicLink)
    SKIP_ON_WINDOWS("a symbolic link needs a right that the test cannot count on");
  RunSetup s;
  make_dir(s.dir.at("sub"));
  write_file(s.dir.at("OLD"), list_of(362, 2026));
  write_file(s.dir.at("NEW"), list_of(4, 2027));
  if (c.second == kSymbolicLink) {
    ASSERT_EQ(0, make_symlink(c.list, s.dir.at(c.diff)));
  }
  if (c.second == kHardLink) {
    ASSERT_EQ(0, make_hard_link(s.dir.at(c.list), s.dir.at(c.diff)));
  }
  const std::vector<std::string> before = names_in(s.dir.path());
  std::vector<std::string> args = {"--make-diff", "OLD", "NEW", c.diff};
  if (c.force) args.insert(args.begin(), "--force");
  RunResult r = s.run(args);
  EXPECT_EQ(4, r.exit_code) << r.output;
  EXPECT_THAT(r.output, HasSubstr(std::string("■ The nodediff ") + c.diff +
                                  " would replace the list " + c.list + "; no nodediff made!\n"));
  EXPECT_EQ(list_of(362, 2026), read_file(s.dir.at("OLD")));
  EXPECT_EQ(list_of(4, 2027), read_file(s.dir.at("NEW")));
  EXPECT_EQ(before, names_in(s.dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MakeDiffCollision,
    ::testing::Values(
        Collision{"old", "OLD", "OLD", false, kNoSecondName},
        Collision{"old_with_force", "OLD", "OLD", true, kNoSecondName},
        Collision{"new_with_force", "NEW", "NEW", true, kNoSecondName},
        Collision{"old_in_other_letters_with_force", "old", "OLD", true, kNoSecondName},
        Collision{"new_in_other_letters", "New", "NEW", false, kNoSecondName},
        Collision{"old_through_another_spelling", "sub/../OLD", "OLD", true, kNoSecondName},
        Collision{"link_to_new_with_force", "LINK", "NEW", true, kSymbolicLink},
        Collision{"hard_link_to_old_with_force", "SECOND", "OLD", true, kHardLink}),
    [](const ::testing::TestParamInfo<Collision> &i) { return std::string(i.param.name); });

// The network re-issues a day's list with another body and another CRC
// (real lists of one network): the hub makes the nodediff from the first
// issue to the re-issue, and a node that installed the first issue
// applies it and installs the re-issue byte for byte.
TEST(MakeDiffCommand, AReissueOfTheSameDayIsMadeAndApplies) {
  const std::string data = std::string(RAZOZAZ_SOURCE_DIR) + "/tests/data/tqwnet-reissue/";
  RunSetup s;
  make_dir(s.dir.at("in"));
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"},
               {"OverwriteExisting", "1"}, {"NodeListName", "tqwnet"},
               {"NodeDiffName", "tqwdiff"}, {"NewNodeListName", "tqwnet"}});
  write_file(s.dir.at("in/tqwnet.002"), read_file(data + "first/tqwnet.002"));
  ASSERT_EQ(0, s.run().exit_code);
  RunResult made = s.run({"--make-diff", native_path(data + "first/tqwnet.002"),
                          native_path(data + "reissue/tqwnet.002"), "in/tqwdiff.002"});
  ASSERT_EQ(0, made.exit_code) << made.output;
  EXPECT_THAT(made.output, HasSubstr("■ Made the nodediff in/tqwdiff.002 from"));
  RunResult week = s.run();
  EXPECT_EQ(0, week.exit_code) << week.output;
  EXPECT_THAT(week.output, HasSubstr("■ Installed dest/tqwnet.002, day 2 of 2026, CRC 02348.\n"));
  EXPECT_EQ(read_file(data + "reissue/tqwnet.002"), read_file(s.dir.at("dest/tqwnet.002")));
}

// The hub gets only full lists and writes each week's nodediff; the node
// it feeds gets the first list and then only those nodediffs, and keeps
// the same list as the hub, week after week, across the year end.
TEST(MakeNodeDiffTo, ANodeFedOnlyTheMadeNodediffsKeepsTheHubsList) {
  RunSetup hub, node;
  set_up_hub(&hub, {{"DeleteOldNodeList", "1"}});
  make_dir(node.dir.at("in"));
  node.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"},
                  {"OverwriteExisting", "1"}, {"DeleteOldNodeList", "1"},
                  {"DeleteNodeDiffs", "1"}});
  const int days[][2] = {{355, 2026}, {362, 2026}, {4, 2027}, {11, 2027}, {18, 2027}, {25, 2027}};
  for (size_t week = 0; week < sizeof days / sizeof days[0]; ++week) {
    int day = days[week][0], year = days[week][1];
    std::string list = day_name("NODELIST", day);
    write_file(hub.dir.at("in/" + list), list_of(day, year));
    RunResult h = hub.run();
    ASSERT_EQ(0, h.exit_code) << h.output;
    std::string made = hub.dir.at("out/" + day_name("NODEDIFF", day));
    if (week == 0) {
      EXPECT_FALSE(file_exists(made)) << "no list was installed before the first";
      write_file(node.dir.at("in/" + list), list_of(day, year));
    } else {
      ASSERT_TRUE(file_exists(made)) << h.output;
      EXPECT_NE(std::string::npos, h.output.find("■ Made the nodediff")) << h.output;
      write_file(node.dir.at("in/" + day_name("NODEDIFF", day)), read_file(made));
    }
    RunResult n = node.run();
    ASSERT_EQ(0, n.exit_code) << n.output;
    if (week > 0) {
      EXPECT_NE(std::string::npos, n.output.find("■ Appling")) << n.output;
    }
    EXPECT_EQ(read_file(hub.dir.at("dest/" + list)), read_file(node.dir.at("dest/" + list)))
        << "week " << week;
  }
  // A second run of the same week installs nothing and makes nothing.
  RunResult again = hub.run();
  EXPECT_EQ(8, again.exit_code);
  EXPECT_EQ(std::string::npos, again.output.find("■ Made the nodediff")) << again.output;
}

// Without the key nothing is written anywhere but where it was.
TEST(MakeNodeDiffTo, WithoutTheKeyNoNodediffIsMade) {
  RunSetup hub;
  make_dir(hub.dir.at("in"));
  hub.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}});
  write_file(hub.dir.at("in/NODELIST.362"), list_of(362, 2026));
  ASSERT_EQ(0, hub.run().exit_code);
  write_file(hub.dir.at("in/NODELIST.004"), list_of(4, 2027));
  RunResult r = hub.run();
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(std::string::npos, r.output.find("nodediff")) << r.output;
  EXPECT_EQ((std::vector<std::string>{"NODELIST.004", "NODELIST.362"}), names_in(hub.dir.at("dest")));
}

// A directory under the name of the week's nodediff is not replaced: the
// hub installs the list all the same, names the nodediff it could not
// write, and ends with 4; the directory stays as it was.
TEST(MakeNodeDiffTo, ADirectoryUnderTheNodediffsNameFailsTheRunNotTheList) {
  RunSetup hub;
  set_up_hub(&hub, {});
  write_file(hub.dir.at("in/NODELIST.362"), list_of(362, 2026));
  ASSERT_EQ(0, hub.run().exit_code);
  make_dir(hub.dir.at("out/NODEDIFF.004"));
  write_file(hub.dir.at("in/NODELIST.004"), list_of(4, 2027));
  RunResult r = hub.run();
  EXPECT_EQ(4, r.exit_code) << r.output;
  EXPECT_EQ(list_of(4, 2027), read_file(hub.dir.at("dest/NODELIST.004")));
  EXPECT_THAT(r.output, HasSubstr("■ Could not write the nodediff out/NODEDIFF.004!\n"));
  EXPECT_THAT(names_in(hub.dir.at("out")), ElementsAre("NODEDIFF.004"));
  EXPECT_THAT(names_in(hub.dir.at("out/NODEDIFF.004")), IsEmpty());
}

// A move that gives every list one name replaces the list installed
// before: the hub keeps a copy of that list first, so its nodediff is
// made all the same, and a node that applies it gets the hub's list.
TEST(MakeNodeDiffTo, AListReplacedInPlaceStillGetsItsNodediff) {
  RunSetup hub;
  set_up_hub(&hub, {{"RenameWithMove", "1"}, {"MakeNodeDiffTo", "out/"}});
  write_file(hub.dir.at("in/NODELIST.362"), list_of(362, 2026));
  ASSERT_EQ(0, hub.run().exit_code);
  write_file(hub.dir.at("in/NODELIST.004"), list_of(4, 2027));
  RunResult r = hub.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(std::vector<std::string>{"NODEDIFF.004"}, names_in(hub.dir.at("out")));
  EXPECT_EQ(list_of(4, 2027), read_file(hub.dir.at("dest/NODELIST.TXT")));
  EXPECT_EQ(make_nodediff(list_of(362, 2026), list_of(4, 2027)).substr(0, 70),
            read_file(hub.dir.at("out/NODEDIFF.004")).substr(0, 70))
      << "made for the list installed before";
  RunSetup node;
  node.write_ini();
  write_file(node.temp("NODELIST.362"), list_of(362, 2026));
  write_file(node.temp("NODEDIFF.004"), read_file(hub.dir.at("out/NODEDIFF.004")));
  EXPECT_EQ(0, node.run().exit_code);
  EXPECT_EQ(list_of(4, 2027), read_file(node.temp("NODELIST.004")));
}

}  // namespace
