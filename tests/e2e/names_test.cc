// The names of new lists, in the archive too, and lists whose lines came
// to end in LF alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "run_fixture.h"

namespace {

struct NameCase {
  const char *name;
  const char *start;  // the list in temp/ to start from
  int day, year;      // its date
  std::vector<std::pair<const char *, int>> diffs;  // each nodediff and the day it makes
  const char *made;   // the new list, in dest/ and in the archive
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

class NewListName : public testing::TestWithParam<NameCase> {};

// A list made from a list with a three-digit extension gets one; a list
// named in plain decimal keeps that form. The archive packs it under that
// name.
TEST_P(NewListName, TakesTheFormOfItsOldList) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const NameCase &c = GetParam();
  RunSetup s;
#if defined(_WIN32)
  // 7za.exe keeps the folder of a list packed from temp\, not from .\temp\.
  s.write_ini({{"ArchiveNewNodeList", "1"}, {"MoveNNL", "1"}, {"DeleteOldNodeList", "1"},
               {"TempDirectory", ".\\temp\\"}});
#else
  s.write_ini({{"ArchiveNewNodeList", "1"}, {"MoveNNL", "1"}, {"DeleteOldNodeList", "1"}});
#endif
  write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) + example_archivers());
  write_file(s.temp(c.start), list_of(c.day, c.year));
  int from_day = c.day;
  int from_year = c.year;
  for (const auto &d : c.diffs) {
    int to_year = d.second < from_day ? from_year + 1 : from_year;
    write_file(s.temp(d.first), diff_of(from_day, from_year, d.second, to_year));
    from_day = d.second;
    from_year = to_year;
  }
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_EQ(std::vector<std::string>({c.made, "NODELIST.ZIP"}), names_in(s.dir.at("dest")));
  EXPECT_EQ(list_of(from_day, from_year), read_file(s.dir.at(std::string("dest/") + c.made)));
  std::string archive = s.dir.at("dest/NODELIST.ZIP");
  EXPECT_EQ(std::string(c.made) + "\n", zip_names(archive));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NewListName,
    testing::Values(
        NameCase{"three_digits_across_the_year_end", "NODELIST.362", 362, 1996,
                 {{"NODEDIFF.003", 3}}, "NODELIST.003"},
        NameCase{"three_digits_from_a_plain_diff_name", "NODELIST.362", 362, 1996,
                 {{"NODEDIFF.3", 3}}, "NODELIST.003"},
        NameCase{"three_digits_over_two_weeks", "NODELIST.362", 362, 1996,
                 {{"NODEDIFF.003", 3}, {"NODEDIFF.010", 10}}, "NODELIST.010"},
        NameCase{"three_digits_of_a_small_day", "NODELIST.008", 8, 1996,
                 {{"NODEDIFF.015", 15}}, "NODELIST.015"},
        NameCase{"plain_decimal_stays_plain", "NODELIST.4", 4, 1997,
                 {{"NODEDIFF.011", 11}}, "NODELIST.11"},
        NameCase{"plain_decimal_of_day_one", "NODELIST.1", 1, 1996,
                 {{"NODEDIFF.8", 8}}, "NODELIST.8"},
        NameCase{"large_days_look_alike", "NODELIST.119", 119, 1996,
                 {{"NODEDIFF.126", 126}}, "NODELIST.126"}),
    [](const testing::TestParamInfo<NameCase> &info) { return info.param.name; });

// Every name razozaz writes is spelled as its setting: the list made and
// the full list installed are named NewNodeListName as it is written,
// whatever the letters of the file they came from, and a list of another
// letter case left at MoveTo by an earlier run goes like an older one.
TEST(NewListName, IsSpelledAsTheSettingWhateverTheLettersOfTheFileItCameFrom) {
  struct Case {
    const char *list_name, *new_name, *start, *installed_before, *made;
    bool full;  // the week brings a full list, not a nodediff
  } cases[] = {
      {"tqwnet", "TQWNET", "tqwnet.002", "", "TQWNET.009", false},
      {"TQWNET", "tqwnet", "TQWNET.002", "", "tqwnet.009", false},
      {"tqwnet", "NEWLIST", "tqwnet.002", "", "NEWLIST.009", false},
      {"FSXNET", "FSXNET", "fsxnet.009", "", "FSXNET.009", true},
      {"FSXNET", "FSXNET", "fsxnet.009", "fsxnet.002", "FSXNET.009", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.start) + " to " + c.made);
    RunSetup s;
    s.write_ini({{"MoveNNL", "1"},
                 {"DeleteOldNodeList", "1"},
                 {"NodeListName", c.list_name},
                 {"NewNodeListName", c.new_name}});
    if (c.installed_before[0] != '\0')
      write_file(s.dir.at(std::string("dest/") + c.installed_before), list_of(2, 2026));
    if (c.full) {
      write_file(s.temp(c.start), list_of(9, 2026));
    } else {
      write_file(s.temp(c.start), list_of(2, 2026));
      write_file(s.temp("NODEDIFF.009"), diff_of(2, 2026, 9, 2026));
    }
    RunResult r = s.run();
    EXPECT_EQ(0, r.exit_code) << r.output;
    EXPECT_EQ(std::vector<std::string>({c.made}), names_in(s.dir.at("dest")));
    EXPECT_EQ(list_of(9, 2026), read_file(s.dir.at(std::string("dest/") + c.made)));
  }
}

// The demo network's full list after a Unix conversion: its CRC is that of
// its CR LF form, so it is installed, byte for byte as it came, verified,
// and next week's nodediff applies to it.
TEST(LfOnlyList, IsInstalledUnchangedVerifiedAndTakesItsNodediff) {
  const std::string weekly = std::string(RAZOZAZ_SOURCE_DIR) + "/examples/weekly/";
  const std::string list = lf_only(read_file(weekly + "NODELIST.362"));
  RunSetup s;
  s.write_ini({{"MoveNNL", "1"}, {"DeleteOldNodeList", "1"}});
  write_file(s.temp("NODELIST.362"), list);
  RunResult first = s.run();
  EXPECT_EQ(0, first.exit_code) << first.output;
  EXPECT_EQ(list, read_file(s.dir.at("dest/NODELIST.362")));

  RunResult verified = s.run({"--verify", "dest/NODELIST.362"});
  EXPECT_EQ(0, verified.exit_code);
  EXPECT_EQ(banner_text() + "■ dest/NODELIST.362" +
                ": day 362 of 2026, CRC 58751 matches.\n",
            verified.output);

  write_file(s.temp("NODEDIFF.004"), read_file(weekly + "NODEDIFF.004"));
  RunResult second = s.run();
  EXPECT_EQ(0, second.exit_code) << second.output;
  EXPECT_EQ(0, s.run({"--verify", "dest/NODELIST.004"}).exit_code);
  EXPECT_EQ(std::vector<std::string>({"NODELIST.004"}), names_in(s.dir.at("dest")));
}

}  // namespace
