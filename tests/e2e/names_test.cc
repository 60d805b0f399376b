// The names of new lists, in the archive too, and lists whose lines came
// to end in LF alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "run_fixture.h"

namespace {

using testing::HasSubstr;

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

// A published file of a real network, from tests/data/realdata/.
std::string realdata(const std::string &path) {
  return read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/tests/data/realdata/" + path);
}

// Real lists of fsxNet and TQWNet, arriving in whatever letters the mailer
// or the network wrote them, are installed, packed and moved under
// NewNodeListName as the setting writes it: a plain list in small
// letters (over a list an earlier version left in small letters, which is
// cleared), a zip member in capitals, a list made from a nodediff named in
// capitals, and one made from a nodediff named like the list it makes.
TEST(InstalledName, IsTheSettingsSpellingInTheArchiveAndAtMoveTo) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const std::string fsx = "fsxnet/FSXNET.";
  const std::string tqw = "tqwnet/chain-2025d325-to-2026d002/tqwnet.";
  struct Arrival {
    const char *name;
    std::string bytes;
    const char *zipped;  // the archive it arrives in; null: plain
  };
  struct Case {
    const char *what;
    const char *list_name, *diff_name, *new_name;
    const char *before;           // the list at dest/ before; empty: none
    std::string before_bytes;
    std::vector<Arrival> arrivals;
    const char *installed;        // its name at dest/ and in the archive
    std::string bytes;
  } cases[] = {
      {"plain_in_small_letters", "FSXNET", "FSXNET", "FSXNET", "fsxnet.276",
       realdata(fsx + "276"), {{"fsxnet.283", realdata(fsx + "283"), nullptr}}, "FSXNET.283",
       realdata(fsx + "283")},
      {"zip_member_in_capitals", "fsxnet", "fsxnet", "fsxnet", "fsxnet.283",
       realdata(fsx + "283"), {{"FSXNET.290", realdata(fsx + "290"), "fsxnet.z90"}},
       "fsxnet.290", realdata(fsx + "290")},
      {"made_from_a_nodediff_in_capitals", "TQWNET", "TQWNET", "tqwnet", "", "",
       {{"TQWNET.325", realdata(tqw + "325"), nullptr},
        {"TQWNET.D32", realdata(tqw + "d32"), nullptr}},
       "tqwnet.332", realdata(tqw + "332")},
      {"made_from_a_nodediff_named_like_the_list", "tqwnet", "TQWNET", "tqwnet", "tqwnet.353",
       realdata(tqw + "353"), {{"TQWNET.360", realdata(tqw + "d60"), nullptr}}, "tqwnet.360",
       realdata(tqw + "360")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RunSetup s;
    make_dir(s.dir.at("in"));
    const std::string archive = std::string(c.new_name) + ".zip";
    s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"},
                 {"OverwriteExisting", "1"}, {"DeleteOldNodeList", "1"},
                 {"ArchiveNewNodeList", "1"}, {"NewNodeListArchiveName", "dest/" + archive},
#if defined(_WIN32)
                 // 7za.exe keeps the folder of a list packed from temp\, not from .\temp\.
                 {"TempDirectory", ".\\temp\\"},
#endif
                 {"NodeListName", c.list_name}, {"NodeDiffName", c.diff_name},
                 {"NewNodeListName", c.new_name}});
    write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) + example_archivers());
    if (c.before[0] != '\0') {
      write_file(s.dir.at(std::string("dest/") + c.before), c.before_bytes);
      ASSERT_EQ(8, s.run().exit_code);
    }
    for (const Arrival &a : c.arrivals) {
      if (a.zipped == nullptr) {
        write_file(s.dir.at(std::string("in/") + a.name), a.bytes);
        continue;
      }
      make_dir(s.dir.at("work"));
      write_file(s.dir.at(std::string("work/") + a.name), a.bytes);
      pack_file(kZip, s.dir.at(std::string("in/") + a.zipped),
                s.dir.at(std::string("work/") + a.name));
    }
    RunResult r = s.run();
    EXPECT_EQ(0, r.exit_code) << r.output;
    EXPECT_EQ(std::vector<std::string>({c.installed, archive}), names_in(s.dir.at("dest")));
    EXPECT_TRUE(c.bytes == read_file(s.dir.at(std::string("dest/") + c.installed)));
    EXPECT_EQ(std::string(c.installed) + "\n", zip_names(s.dir.at("dest/" + archive)));
    EXPECT_TRUE(c.bytes == zip_member(s.dir.at("dest/" + archive), c.installed));
  }
}

// Without a move the list made lies in the temp directory as installed:
// made from a nodediff named like it in capitals, it is named as the
// setting writes it there too.
TEST(InstalledName, IsTheSettingsSpellingInTheTempDirectoryWithoutAMove) {
  const std::string tqw = "tqwnet/chain-2025d325-to-2026d002/tqwnet.";
  RunSetup s;
  s.write_ini({{"DeleteOldNodeList", "1"}, {"DeleteNodeDiffs", "1"}, {"NodeListName", "tqwnet"},
               {"NodeDiffName", "TQWNET"}, {"NewNodeListName", "tqwnet"}});
  write_file(s.temp("tqwnet.353"), realdata(tqw + "353"));
  write_file(s.temp("TQWNET.360"), realdata(tqw + "d60"));
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_THAT(r.output, HasSubstr("■ Installed temp/tqwnet.360, day 360 of 2025, CRC 43096.\n"));
  EXPECT_EQ(std::vector<std::string>({"razozaz.lck", "razozaz.rec", "tqwnet.360"}),
            names_in(s.dir.at("temp")));
  EXPECT_TRUE(realdata(tqw + "360") == read_file(s.temp("tqwnet.360")));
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
