// A stray nodediff, made for a list this node never had, through the weeks:
// beside a new list it is named and the week ends 0; alone it keeps the
// node at 3; once its incoming file is gone its copy in temp/ goes too,
// and the week is quiet again. --check states each week's code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run_fixture.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Runs --check, then the run; both end with code, and the plan states it.
RunResult check_then_run(const RunSetup &s, int code) {
  RunResult check = s.run({"--check"});
  EXPECT_EQ(code, check.exit_code) << check.output;
  EXPECT_THAT(check.output, HasSubstr("    The run would end with " + std::to_string(code) + ".\n"));
  RunResult run = s.run();
  EXPECT_EQ(code, run.exit_code) << run.output;
  return run;
}

TEST(StrayNodediff, EndsZeroBesideANewListThreeAloneAndGoesWithItsIncomingFile) {
  RunSetup s;
  make_dir(s.dir.at("in"));
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}, {"OverwriteExisting", "1"},
               {"DeleteNodeDiffs", "1"}, {"DeleteOldNodeList", "1"}});
  write_file(s.dir.at("in/NODELIST.119"), list_of(119, 1996));
  ASSERT_EQ(0, s.run().exit_code);
  // The week's nodediff, and one made for the list of day 133, which this
  // node does not have.
  write_file(s.dir.at("in/NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  write_file(s.dir.at("in/NODEDIFF.140"), diff_of(133, 1996, 140, 1996));
  const std::string stray_line = "■ The nodediff in/NODEDIFF.140 is made for the list of day 133 of "
                                 "1996, CRC " + header_crc(list_of(133, 1996)) +
                                 ", which is not at hand; fetch that list, or a newer full list!\n";
  {
    SCOPED_TRACE("a new list with the stray beside it");
    RunResult week = check_then_run(s, 0);
    EXPECT_THAT(week.output, HasSubstr(stray_line));
    EXPECT_THAT(week.output, HasSubstr(installed_line("dest/NODELIST.126", 126, 1996)));
  }
  {
    SCOPED_TRACE("the stray alone");
    RunResult week = check_then_run(s, 3);
    EXPECT_THAT(week.output, HasSubstr(stray_line));
  }
  ASSERT_EQ(0, std::remove(s.dir.at("in/NODEDIFF.140").c_str()));
  {
    SCOPED_TRACE("its incoming file gone");
    RunResult week = check_then_run(s, 8);
    EXPECT_THAT(week.output, HasSubstr("■ Deleted temp/NODEDIFF.140, a copy of in/NODEDIFF.140, "
                                       "which is gone.\n"));
    EXPECT_THAT(week.output, Not(HasSubstr("not at hand")));
    EXPECT_FALSE(file_exists(s.temp("NODEDIFF.140")));
  }
  {
    SCOPED_TRACE("the week after");
    check_then_run(s, 8);
  }
}

}  // namespace
