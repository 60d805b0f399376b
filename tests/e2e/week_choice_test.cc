// Which lists and nodediffs a week takes, which it passes over and which
// it names as made for no list at hand, in whole runs.
#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "run_fixture.h"

namespace {

// The line that names a nodediff without a date in its first line.
std::string undated_line(const std::string &path) {
  return "■ The nodediff " + path +
         " gives no day number and year in its first line; it is not made for the current "
         "list!\n";
}

struct UndatedCase {
  const char *name;
  const char *list;     // in temp/, the installed list
  int day, year;        // its date
  const char *diff;     // in temp/
  std::string content;  // of the diff
  int exit_code;
};

void PrintTo(const UndatedCase &c, std::ostream *os) { *os << c.name; }

class UndatedDiff : public testing::TestWithParam<UndatedCase> {};

// A file under the next week's nodediff name whose first line gives no
// date is named and ends the run with 3, however short it is and in both
// forms of the name; one under another day's name is passed over.
TEST_P(UndatedDiff, UnderTheWeeksNameIsNamedWithThree) {
  const UndatedCase &c = GetParam();
  RunSetup s;
  s.write_ini();
  write_file(s.temp(c.list), list_of(c.day, c.year));
  write_file(s.temp(c.diff), c.content);
  RunResult r = s.run();
  EXPECT_EQ(c.exit_code, r.exit_code);
  std::string list = "temp/" + std::string(c.list);
  EXPECT_EQ(banner_text() +
                (c.exit_code == 3 ? undated_line("temp/" + std::string(c.diff)) +
                                        stays_line(list)
                                  : "■ No files to Process.\n■ Nothing new; " + list +
                                        " stays installed.\n"),
            r.output);
  EXPECT_EQ(c.content, read_file(s.temp(c.diff)));
}

const char kUndated[] = ";A Testnet Nodelist, issued once more\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, UndatedDiff,
    testing::Values(
        UndatedCase{"one_line", "NODELIST.119", 119, 1996, "NODEDIFF.126", kUndated, 3},
        UndatedCase{"one_line_without_its_line_end", "NODELIST.119", 119, 1996,
                    "NODEDIFF.126", ";A Testnet Nodelist", 3},
        UndatedCase{"empty", "NODELIST.119", 119, 1996, "NODEDIFF.126", "", 3},
        UndatedCase{"with_an_edit_script", "NODELIST.119", 119, 1996, "NODEDIFF.126",
                    std::string(kUndated) + "D1\r\nA1\r\n;S Testnet\r\n", 3},
        UndatedCase{"three_digits_with_an_edit_script", "NODELIST.002", 2, 2026,
                    "NODEDIFF.009", std::string(kUndated) + "C1\r\n", 3},
        UndatedCase{"three_digits_one_line", "NODELIST.002", 2, 2026, "NODEDIFF.009",
                    kUndated, 3},
        UndatedCase{"under_another_days_name", "NODELIST.119", 119, 1996, "NODEDIFF.200",
                    kUndated, 8}),
    PrintedCaseName());

}  // namespace
