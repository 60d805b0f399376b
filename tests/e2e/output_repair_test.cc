// Outputs of the installed list emptied or removed between runs, as a
// power cut or a slip of the operator leaves them: the next run names each
// and puts it right, and the run after it is quiet.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "case_name.h"
#include "run_fixture.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

struct LostOutput {
  const char *name;
  std::vector<std::string> removed;  // files removed after the week's run
  std::vector<std::string> emptied;  // files emptied after it
  std::string line;                  // the line of the next run that names it
  int exit_code;                     // how that run ends
};

void PrintTo(const LostOutput &c, std::ostream *os) { *os << c.name; }

// A hub that packs and moves each list and writes the nodediff to it. A
// list at MoveTo is not overwritten, but for an emptied installed one.
void set_up_hub(RunSetup *s) {
  make_dir(s->dir.at("in"));
  make_dir(s->dir.at("out"));
  s->write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"ArchiveNewNodeList", "1"},
                {"MoveNNL", "1"}, {"OverwriteExisting", "0"}, {"DeleteNodeDiffs", "1"},
                {"DeleteOldNodeList", "1"}, {"MakeNodeDiffTo", "out/"}});
  write_file(s->dir.at("razozaz.ini"),
             read_file(s->dir.at("razozaz.ini")) + "[Archivers]\n1=ZIP\n" + example_archivers());
}

// Checks that the list of day 126 is installed, packed, and the hub's
// nodediff makes it of the list of day 119.
void expect_outputs_right(const RunSetup &s) {
  EXPECT_THAT(names_in(s.dir.at("dest")), ElementsAre("NODELIST.126", "NODELIST.ZIP"));
  EXPECT_TRUE(read_file(s.dir.at("dest/NODELIST.126")) == list_of(126, 1996));
  EXPECT_TRUE(zip_member(s.dir.at("dest/NODELIST.ZIP"), "NODELIST.126") == list_of(126, 1996))
      << "the archive does not hold the installed list";
  std::string made;
  EXPECT_TRUE(apply_nodediff(list_of(119, 1996), read_file(s.dir.at("out/NODEDIFF.126")), &made) &&
              made == list_of(126, 1996))
      << "the hub's nodediff does not make the installed list";
}

class LostOutputs : public testing::TestWithParam<LostOutput> {};

TEST_P(LostOutputs, AreNamedAndPutRightByTheNextRun) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const LostOutput &c = GetParam();
  RunSetup s;
  set_up_hub(&s);
  write_file(s.dir.at("in/NODELIST.119"), list_of(119, 1996));
  ASSERT_EQ(0, s.run().exit_code);
  write_file(s.dir.at("in/NODELIST.126"), list_of(126, 1996));
  RunResult week = s.run();
  ASSERT_EQ(0, week.exit_code) << week.output;
  expect_outputs_right(s);
  for (const std::string &f : c.removed) ASSERT_EQ(0, std::remove(s.dir.at(f).c_str())) << f;
  for (const std::string &f : c.emptied) write_file(s.dir.at(f), "");
  RunResult check = s.run({"--check"});
  EXPECT_EQ(c.exit_code, check.exit_code) << check.output;
  RunResult next = s.run();
  EXPECT_EQ(c.exit_code, next.exit_code) << next.output;
  EXPECT_THAT(next.output, HasSubstr(c.line + "\n"));
  if (c.exit_code == 0 || c.exit_code == 8) expect_outputs_right(s);
  RunResult after = s.run();
  EXPECT_EQ(8, after.exit_code) << after.output;
  EXPECT_THAT(after.output, HasSubstr("■ No files to Process.\n■ Nothing new; dest/NODELIST.126 "
                                      "stays installed.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LostOutputs,
    testing::Values(
        // What arrived is still in in/: the list is brought in again and
        // installed (0), after the line that names the list lost.
        LostOutput{"installed_list_removed", {"dest/NODELIST.126"}, {},
                   "■ The installed list dest/NODELIST.126 is gone; a list at hand takes its "
                   "place if one can!",
                   0},
        LostOutput{"installed_list_emptied", {}, {"dest/NODELIST.126"},
                   "■ The installed list dest/NODELIST.126 is empty; a list at hand takes its "
                   "place if one can!",
                   0},
        LostOutput{"archive_removed", {"dest/NODELIST.ZIP"}, {},
                   "■ The archive dest/NODELIST.ZIP is missing; the installed list "
                   "dest/NODELIST.126 is packed again.",
                   8},
        LostOutput{"archive_emptied", {}, {"dest/NODELIST.ZIP"},
                   "■ The archive dest/NODELIST.ZIP is empty; the installed list "
                   "dest/NODELIST.126 is packed again.",
                   8},
        LostOutput{"hub_nodediff_removed", {"out/NODEDIFF.126"}, {},
                   "■ The hub's nodediff out/NODEDIFF.126 is missing; it is made again from "
                   "temp/razozaz.base.",
                   8},
        LostOutput{"hub_nodediff_emptied", {}, {"out/NODEDIFF.126"},
                   "■ The hub's nodediff out/NODEDIFF.126 is empty; it is made again from "
                   "temp/razozaz.base.",
                   8},
        // The list before is gone from dest/ (DeleteOldNodeList): with its
        // kept copy gone too, nothing can make the hub's nodediff again.
        LostOutput{"hub_nodediff_and_its_list_removed", {"out/NODEDIFF.126", "temp/razozaz.base"},
                   {},
                   "■ The hub's nodediff out/NODEDIFF.126 is missing, and the list it is made "
                   "from is not at hand; it cannot be made again!",
                   4}),
    PrintedCaseName());

}  // namespace
