// Whole runs that start from a list named on the command line.
#include <gtest/gtest.h>

#include "case_name.h"
#include "run_fixture.h"

namespace {

class RunArgumentElsewhere : public testing::TestWithParam<std::vector<std::string>> {};

// The list is copied into the temp directory under its own name and the
// chain starts there; the file named stays as it was. A "?" that is not the
// first argument is not looked at.
TEST_P(RunArgumentElsewhere, IsCopiedAndLeftAsItWas) {
  RunSetup s;
  s.write_ini();
  make_dir(s.dir.at("in"));
  write_file(s.dir.at("in/NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  RunResult r = s.run(GetParam());
  EXPECT_EQ(0, r.exit_code);
  EXPECT_EQ(banner_text() + applied("temp/NODEDIFF.126", "temp/NODELIST.119") +
                installed_line("temp/NODELIST.126", 126, 1996),
            r.output);
  EXPECT_EQ(list_of(119, 1996), read_file(s.dir.at("in/NODELIST.119")));
  EXPECT_EQ(list_of(119, 1996), read_file(s.temp("NODELIST.119")));
  EXPECT_EQ(list_of(126, 1996), read_file(s.temp("NODELIST.126")));
}

// The names of the three argument lists below, in their order.
std::string ElsewhereName(const testing::TestParamInfo<std::vector<std::string>> &info) {
  const char *names[] = {"slash", "backslash", "question_mark_second"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Forms, RunArgumentElsewhere,
                         testing::Values(std::vector<std::string>{"in/NODELIST.119"},
                                         std::vector<std::string>{"in\\NODELIST.119"},
                                         std::vector<std::string>{"in/NODELIST.119", "?"}),
                         ElsewhereName);

struct SelfCase {
  const char *name;
  std::string temp_dir;  // TempDirectory; "@" stands for the scratch directory
  std::string argument;  // the same
};

void PrintTo(const SelfCase &c, std::ostream *os) { *os << c.name; }

class RunArgumentIsItsCopy : public testing::TestWithParam<SelfCase> {};

// An argument that names the very list in the temp directory, in whatever
// form, must not be emptied or damaged by copying it onto itself.
TEST_P(RunArgumentIsItsCopy, LeavesTheListUntouched) {
  const SelfCase &c = GetParam();
  RunSetup s;
  std::string temp_dir = c.temp_dir;
  std::string argument = c.argument;
  for (std::string *text : {&temp_dir, &argument})
    if (!text->empty() && (*text)[0] == '@') text->replace(0, 1, s.dir.path());
  s.write_ini({{"TempDirectory", temp_dir}});
  std::string dir = temp_dir.empty() ? s.dir.path() + "/" : s.dir.at("temp/");
  write_file(dir + "NODELIST.119", list_of(119, 1996));
  write_file(dir + "NODEDIFF.126", diff_of(119, 1996, 126, 1996));
  if (c.argument.rfind("tlink/", 0) == 0) SKIP_ON_WINDOWS("needs a symbolic link");
#if !defined(_WIN32)
  ASSERT_EQ(0, make_symlink("temp", s.dir.at("tlink")));
#endif
  RunResult r = s.run({argument});
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("    Complete!\n")) << r.output;
  EXPECT_EQ(list_of(119, 1996), read_file(dir + "NODELIST.119"));
  EXPECT_EQ(list_of(126, 1996), read_file(dir + "NODELIST.126"));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RunArgumentIsItsCopy,
    testing::Values(SelfCase{"same_text_empty_temp_dir", "", "NODELIST.119"},
                    SelfCase{"same_text", "temp/", "temp/NODELIST.119"},
                    SelfCase{"relative", "temp/", "./temp/NODELIST.119"},
                    SelfCase{"absolute", "temp/", "@/temp/NODELIST.119"},
                    SelfCase{"other_case", "temp/", "TEMP/nodelist.119"},
                    SelfCase{"through_a_link", "temp/", "tlink/NODELIST.119"},
                    SelfCase{"absolute_temp_dir", "@/temp/", "temp/NODELIST.119"}),
    PrintedCaseName());

// A list in the temp directory with the installed list's first line, but
// damaged below it (a full list cut short in transit), does not stand in
// for the installed list: the diff is applied to a copy of the installed one.
TEST(RunStart, TheInstalledListWinsOverADamagedListOfItsDay) {
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}, {"DeleteOldNodeList", "1"}, {"DeleteNodeDiffs", "1"}});
  std::string damaged = list_of(119, 1996);
  damaged.resize(damaged.size() - 20);
  write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
  write_file(s.temp("NODELIST.119"), damaged);
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/NODELIST.126")));
  EXPECT_EQ(std::vector<std::string>{"NODELIST.126"}, names_in(s.dir.at("dest")));
  EXPECT_EQ((std::vector<std::string>{"razozaz.lck", "razozaz.rec"}), names_in(s.temp("")));
}

}  // namespace
