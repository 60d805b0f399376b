// An incoming list or nodediff that the run's user may not read: named at
// once with the system's reason, never waited for as if another program
// held it, and the run ends as the README says of such a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "other_user.h"
#include "programs.h"
#include "run_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct UnreadableCase {
  const char *name;
  bool installed;      // the list of day 119 is installed in temp/
  const char *file;    // the incoming file kept from the run, in in/
  const char *called;  // what the line calls it
  int exit_code;       // 1 for a list, 2 for a nodediff
};

class UnreadableIncoming : public testing::TestWithParam<UnreadableCase> {};

// The run and --check alike, with a shared wait of 30 seconds.
TEST_P(UnreadableIncoming, IsNamedAtOnceAndEndsTheRunAsTheReadmeSays) {
  SKIP_IF_MISSING(other_user_missing());
  const UnreadableCase &c = GetParam();
  RunSetup s;
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"SharedFileTimeOut", "30"}});
  make_dir(s.dir.at("in"));
  if (c.installed) write_file(s.temp("NODELIST.119"), list_of(119, 1996));
  const std::string file = std::string("in/") + c.file;
  write_file(s.dir.at(file), c.installed ? diff_of(119, 1996, 126, 1996) : list_of(119, 1996));
  give_to_run_user(s.dir.path());
  keep_from_run_user(s.dir.at(file));
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"--check"}, std::vector<std::string>{}}) {
    SCOPED_TRACE(args.empty() ? "run" : "--check");
    auto start = std::chrono::steady_clock::now();
    RunResult r = run_razozaz_as(run_user(), s.dir.path(), args);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(c.exit_code, r.exit_code) << r.output;
    EXPECT_THAT(r.output, HasSubstr(std::string("■ Could not read the ") + c.called + " " + file +
                                    "!\n    Reason: Permission denied.\n"));
    EXPECT_THAT(r.output, Not(HasSubstr("Waiting")));
    EXPECT_LT(took, std::chrono::seconds(10));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableIncoming,
    testing::Values(UnreadableCase{"nodediff", true, "NODEDIFF.126", "nodediff", 2},
                    UnreadableCase{"list", false, "NODELIST.119", "nodelist", 1}),
    [](const testing::TestParamInfo<UnreadableCase> &p) { return p.param.name; });

}  // namespace
