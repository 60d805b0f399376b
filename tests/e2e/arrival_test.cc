// Weeks in one setup with files arriving run by run: the record of the
// setup tells a re-issue from a stale copy whatever the file times, and an
// incoming file is unpacked only when it is new or changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "case_name.h"
#include "file_text.h"
#include "run_fixture.h"

namespace {

namespace fs = std::filesystem;

using testing::HasSubstr;
using testing::Not;

// The second issue of the list of day and year: one node more.
std::string reissue_of(int day, int year) {
  std::vector<std::string> nodes = nodes_of_week(day);
  nodes.push_back(",7,Reissued,Marrowick_TW,Orla_Venn,-Unpublished-,300,CM");
  return make_nodelist(day, year, nodes);
}

// Sets the time of path hours from now (negative: before).
void stamp(const std::string &path, int hours) {
  fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::hours(hours));
}

// A setup whose lists and nodediffs arrive in in/, plain or zipped, and
// whose list is installed at dest/; own_sections come before the
// example's archivers, so that an [Archivers] among them is the one found.
struct ArrivalSetup : RunSetup {
  explicit ArrivalSetup(const std::string &own_sections = "",
                        std::map<std::string, std::string> options = {}) {
    make_dir(dir.at("in"));
    options.insert({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"},
                    {"OverwriteExisting", "1"}});
    write_ini(options);
    write_file(dir.at("razozaz.ini"),
               read_file(dir.at("razozaz.ini")) + own_sections + example_archivers());
  }

  // bytes arrive as in/name, stamped hours from now.
  void arrive(const std::string &name, const std::string &bytes, int hours = 0) {
    write_file(dir.at("in/" + name), bytes);
    stamp(dir.at("in/" + name), hours);
  }

  // bytes arrive zipped as member in in/archive; member and archive both
  // stamped hours from now.
  void arrive_zipped(const std::string &archive, const std::string &member,
                     const std::string &bytes, int hours = 0) {
    make_dir(dir.at("work"));
    write_file(dir.at("work/" + member), bytes);
    stamp(dir.at("work/" + member), hours);
    fs::remove(dir.at("in/" + archive));
    pack_file(kZip, dir.at("in/" + archive), dir.at("work/" + member));
    fs::remove_all(dir.at("work"));
    stamp(dir.at("in/" + archive), hours);
  }
};

// The example's unpacking of zips as archiver COUNTED, which first notes
// each call in calls.txt; own_sections of an ArrivalSetup, so that the
// tests can count how often a run unpacks.
std::string counted_zip() {
  std::string archivers = example_archivers();
  const std::string key = "\nUncompress=";
  size_t line = archivers.find(key, archivers.find("\n[ZIP]"));
  EXPECT_NE(std::string::npos, line) << "the example's ZIP has no Uncompress";
  if (line == std::string::npos) return "";
  size_t start = line + key.size();
  std::string unpack = archivers.substr(start, archivers.find_first_of("\r\n", start) - start);
  return "[Archivers]\n1=COUNTED\n[COUNTED]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\n"
         "Uncompress=echo call >>calls.txt && " +
         unpack + "\n";
}

// How often the archiver of counted_zip has run in the setup.
int archiver_calls(const RunSetup &s) {
  std::string path = s.dir.at("calls.txt");
  std::string text = file_exists(path) ? read_file(path) : "";
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// One run of a season: what arrives, then the code and the list in place.
struct Arrive {
  const char *name;
  std::string bytes;
  int hours;           // its stamp, from now
  const char *zipped;  // the archive it comes in; null: plain
};
struct RunWeek {
  std::vector<Arrive> arrivals;
  int exit_code;
  std::string installed_name;  // at dest/
  std::string installed;
};

// Runs the weeks one after another: a first run puts the installed issue
// in the record, then each week's files arrive and it runs.
void run_season(ArrivalSetup &s, const std::vector<RunWeek> &runs) {
  ASSERT_EQ(8, s.run().exit_code);
  int n = 0;
  for (const RunWeek &week : runs) {
    SCOPED_TRACE("run " + std::to_string(++n));
    for (const Arrive &a : week.arrivals) {
      if (a.zipped != nullptr)
        s.arrive_zipped(a.zipped, a.name, a.bytes, a.hours);
      else
        s.arrive(a.name, a.bytes, a.hours);
    }
    RunResult r = s.run();
    EXPECT_EQ(week.exit_code, r.exit_code) << r.output;
    EXPECT_TRUE(week.installed == read_file(s.dir.at("dest/" + week.installed_name)))
        << r.output;
  }
}

struct Season {
  const char *what;
  std::vector<RunWeek> runs;
};

void PrintTo(const Season &s, std::ostream *os) { *os << s.what; }

class Reissues : public testing::TestWithParam<Season> {};

TEST_P(Reissues, TheLaterArrivalIsTheCurrentIssue) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ArrivalSetup s;
  write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
  run_season(s, GetParam().runs);
}

const std::string kFirst = list_of(119, 1996);
const std::string kSecond = reissue_of(119, 1996);
const std::string kDiffForSecond = make_nodediff(kSecond, list_of(126, 1996));

INSTANTIATE_TEST_SUITE_P(
    Table, Reissues,
    testing::Values(
        // The plain first issue arrives, then the re-issue zipped, packed by
        // the network a day before: the member is older than everything.
        Season{"reissue_zipped_after_its_plain_first_issue",
               {{{{"NODELIST.119", kFirst, -48, nullptr}}, 8, "NODELIST.119", kFirst},
                {{{"NODELIST.119", kSecond, -24, "NODELIST.Z19"}}, 0, "NODELIST.119", kSecond},
                {{{"NODEDIFF.126", kDiffForSecond, 0, nullptr}}, 0, "NODELIST.126",
                 list_of(126, 1996)}}},
        Season{"reissue_plain_stamped_before_the_first",
               {{{{"NODELIST.Z19", kFirst, 0, "NODELIST.Z19"}}, 8, "NODELIST.119", kFirst},
                {{{"NODELIST.A19", kSecond, -72, nullptr}}, 0, "NODELIST.119", kSecond}}},
        // The list of day 126 is made here from a nodediff; the network's
        // re-issue of day 126 was stamped before that run, and arrives after.
        Season{"reissue_stamped_before_the_run_that_made_the_list",
               {{{{"NODEDIFF.126", diff_of(119, 1996, 126, 1996), -1, nullptr}}, 0,
                 "NODELIST.126", list_of(126, 1996)},
                {{{"NODELIST.126", reissue_of(126, 1996), -2, nullptr}}, 0, "NODELIST.126",
                 reissue_of(126, 1996)},
                {{{"NODEDIFF.133", make_nodediff(reissue_of(126, 1996), list_of(133, 1996)), 0,
                   nullptr}},
                 0, "NODELIST.133", list_of(133, 1996)}}},
        Season{"reissue_zipped_stamped_before_the_run_that_made_the_list",
               {{{{"NODEDIFF.126", diff_of(119, 1996, 126, 1996), -1, nullptr}}, 0,
                 "NODELIST.126", list_of(126, 1996)},
                {{{"NODELIST.126", reissue_of(126, 1996), -2, "NODELIST.Z26"}}, 0,
                 "NODELIST.126", reissue_of(126, 1996)}}},
        Season{"reissue_stamped_after_the_run_that_made_the_list",
               {{{{"NODEDIFF.126", diff_of(119, 1996, 126, 1996), -1, nullptr}}, 0,
                 "NODELIST.126", list_of(126, 1996)},
                {{{"NODELIST.126", reissue_of(126, 1996), 2, "NODELIST.Z26"}}, 0,
                 "NODELIST.126", reissue_of(126, 1996)}}},
        // After the re-issue, copies of the first issue arrive stamped later
        // than everything, plain and zipped: nothing changes.
        Season{"stale_copies_stamped_later_than_everything",
               {{{{"NODELIST.119", kSecond, -24, nullptr}}, 0, "NODELIST.119", kSecond},
                {{{"NODELIST.A19", kFirst, 48, nullptr}}, 8, "NODELIST.119", kSecond},
                {{{"NODELIST.119", kFirst, 72, "NODELIST.Z19"}}, 8, "NODELIST.119", kSecond}}},
        // A copy of the installed issue, arriving with a later time, is no
        // re-issue.
        Season{"copy_of_the_installed_issue_arriving_later",
               {{{{"NODELIST.B19", kFirst, 24, nullptr}}, 8, "NODELIST.119", kFirst},
                {{{"NODELIST.C19", kFirst, 48, "NODELIST.Z19"}}, 8, "NODELIST.119", kFirst}}}),
    PrintedCaseName());

// The published files of TQWNet around its re-issue of 2 Jan 2026.
std::string tqwnet(const std::string &name) {
  return read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/tests/data/tqwnet-reissue/" + name);
}

// TQWNet's real weeks: the list of 2 Jan 2026 came first plain or made
// here from the network's nodediff, then the network re-issued it (zipped
// a day later, or in its own ARC archive stamped before the run that made
// the first issue here); its next nodediff, made for the re-issue, then
// applies and gives the network's list of 23 Jan, byte for byte (its
// 0x1A end mark too).
TEST(Arrival, TheRealReissueOfTqwnetIsInstalledAndItsNodediffApplies) {
  const std::string first = tqwnet("first/tqwnet.002");
  const std::string second = tqwnet("reissue/tqwnet.002");
  const std::string made_23 = tqwnet("reissue/tqwnet.023");
  const RunWeek diff_23 = {{{"tqwnet.d23", tqwnet("reissue/tqwnet.d23"), 0, nullptr}},
                           0, "tqwnet.023", made_23};
  struct Case {
    const char *what;
    const RealArchiver *needs;
    std::vector<RunWeek> runs;
  } cases[] = {
      {"plain first issue, then the re-issue zipped",
       &kZip,
       {{{{"tqwnet.002", first, -30, nullptr}}, 0, "tqwnet.002", first},
        {{{"tqwnet.002", second, -48, "tqwnet.z02"}}, 0, "tqwnet.002", second},
        diff_23}},
      {"first issue made here, then the network's ARC stamped before that run",
       &kArc,
       {{{{"tqwnet.d02", tqwnet("first/tqwnet.d02"), -1, nullptr}}, 0, "tqwnet.002", first},
        {{{"tqwnet.a02", tqwnet("reissue/tqwnet.a02"), -24, nullptr}}, 0, "tqwnet.002",
         second},
        diff_23}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (!installed(*c.needs)) continue;
    ArrivalSetup s("", {{"NodeListName", "tqwnet"}, {"NodeDiffName", "tqwnet"},
                        {"NewNodeListName", "tqwnet"}, {"DeleteOldNodeList", "1"},
                        {"DeleteNodeDiffs", "1"}});
    write_file(s.dir.at("dest/tqwnet.360"), tqwnet("first/tqwnet.360"));
    run_season(s, c.runs);
  }
  SKIP_IF_MISSING(missing_archivers({kZip, kArc}));
}

// A nodediff made for the re-issue that this node never got names what it
// needs: the nodediff as it arrived, the day, the year and the CRC.
TEST(Arrival, ANodediffForAnIssueNotAtHandNamesItsCrc) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ArrivalSetup s;
  write_file(s.dir.at("dest/NODELIST.119"), kFirst);
  s.arrive_zipped("NODEDIFF.Z26", "NODEDIFF.126", kDiffForSecond);
  RunResult r = s.run();
  EXPECT_EQ(3, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos,
            r.output.find("■ The nodediff NODEDIFF.126 from in/NODEDIFF.Z26 is made for the list "
                          "of day 119 of 1996, CRC " +
                          header_crc(kSecond) + ", which is not at hand"))
      << r.output;
  // The next week the same: the nodediff is not unpacked again, and still
  // named as it arrived.
  RunResult again = s.run();
  EXPECT_EQ(3, again.exit_code) << again.output;
  EXPECT_NE(std::string::npos, again.output.find("NODEDIFF.126 from in/NODEDIFF.Z26 is made"))
      << again.output;
}

// The list that comes in after a broken archive, stamped before or after it.
struct BrokenArchiveCase {
  const char *what;
  int list_hours;  // the list's stamp, from the archive's
};

void PrintTo(const BrokenArchiveCase &c, std::ostream *os) { *os << c.what; }

class BrokenArchive : public testing::TestWithParam<BrokenArchiveCase> {};

// A broken archive counts while it could bring something newer; once a
// list that arrived after it (in a later run, whatever its stamp) is in
// place, it is named as out of date, the code no longer says 10, and it
// is not unpacked again. Other broken bytes under its name, of the same
// size and stamped later, are news again, and count.
TEST_P(BrokenArchive, GoesOutOfDateOnceAListThatArrivedAfterItIsInPlace) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ArrivalSetup s(counted_zip());
  write_file(s.dir.at("dest/NODELIST.119"), kFirst);
  s.arrive_zipped("NODEDIFF.Z26", "NODEDIFF.126", diff_of(119, 1996, 126, 1996));
  std::string zip = read_file(s.dir.at("in/NODEDIFF.Z26"));
  const std::string broken = zip.substr(0, zip.size() / 2);
  // Written, not stamped, so that the disk's clock puts it after the
  // installed list, to which the first run, without a record, compares it.
  write_file(s.dir.at("in/NODEDIFF.Z26"), broken);
  RunResult first = s.run();
  EXPECT_EQ(10, first.exit_code) << first.output;
  const std::string arrived = "■ Arrived: in/NODEDIFF.Z26, which did not come in.\n";
  EXPECT_THAT(first.output, HasSubstr(arrived));
  // Tried again the next week, it is no news, and still counts.
  RunResult again = s.run();
  EXPECT_EQ(10, again.exit_code) << again.output;
  EXPECT_THAT(again.output, Not(HasSubstr(arrived)));
  s.arrive("NODELIST.126", list_of(126, 1996), GetParam().list_hours);
  RunResult fixed = s.run();
  EXPECT_EQ(0, fixed.exit_code) << fixed.output;
  const std::string stale =
      "■ in/NODEDIFF.Z26 could not be unpacked, but a list that arrived after it is in place; "
      "it is out of date.\n";
  EXPECT_THAT(fixed.output, HasSubstr(stale));
  const int calls = archiver_calls(s);
  RunResult quiet = s.run();
  EXPECT_EQ(8, quiet.exit_code) << quiet.output;
  EXPECT_THAT(quiet.output, HasSubstr(stale));
  EXPECT_EQ(calls, archiver_calls(s)) << "the archive out of date was unpacked again";
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/NODELIST.126")));

  // Other broken bytes of the same size, stamped later.
  std::string other = broken;
  other.back() = static_cast<char>(other.back() ^ 0x5A);
  s.arrive("NODEDIFF.Z26", other, 1);
  RunResult changed = s.run();
  EXPECT_EQ(10, changed.exit_code) << changed.output;
  EXPECT_THAT(changed.output, HasSubstr(arrived));
  EXPECT_EQ(calls + 1, archiver_calls(s));
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, BrokenArchive,
    testing::Values(BrokenArchiveCase{"list stamped after the archive", 0},
                    BrokenArchiveCase{"list stamped five hours before the archive", -5}),
    PrintedCaseName());

// A good plain list and a zip of a copy of it whose CRC is bad arrive in
// one run: the zip, the later, leaves its copy in the temp directory, so
// the zip is what must be fetched again.
TEST(Arrival, ABadCopyZippedAfterAGoodPlainListNamesTheZip) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ArrivalSetup s;
  write_file(s.dir.at("dest/NODELIST.119"), kFirst);
  std::string bad = list_of(126, 1996);
  bad[bad.size() - 5] = static_cast<char>(bad[bad.size() - 5] ^ 1);
  s.arrive("NODELIST.126", list_of(126, 1996), -2);
  s.arrive_zipped("NODELIST.Z26", "NODELIST.126", bad, -1);
  RunResult r = s.run();
  EXPECT_EQ(6, r.exit_code) << r.output;
  EXPECT_THAT(r.output,
              HasSubstr("■ Bad CRC in the node list temp/NODELIST.126, it is not installed!\n"));
  EXPECT_THAT(r.output, HasSubstr("    It came from in/NODELIST.Z26; fetch that again.\n"));
  EXPECT_FALSE(file_exists(s.dir.at("dest/NODELIST.126")));
}

// Both issues of a day arrive in one run: the first plain, stamped ten
// hours ago, the re-issue in a zip stamped an hour ago, packed from a
// member stamped two days ago. Within a run the incoming files' times
// order the issues, a member taking its archive's: the re-issue is the
// current issue.
TEST(Arrival, InOneRunTheIssueOfTheLaterArchiveIsInstalled) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ArrivalSetup s;
  write_file(s.dir.at("dest/NODELIST.112"), list_of(112, 1996));
  s.arrive("NODELIST.A19", kFirst, -10);
  s.arrive_zipped("NODELIST.Z19", "NODELIST.119", kSecond, -48);
  stamp(s.dir.at("in/NODELIST.Z19"), -1);
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_TRUE(kSecond == read_file(s.dir.at("dest/NODELIST.119"))) << r.output;
  EXPECT_FALSE(file_exists(s.dir.at("dest/NODELIST.A19"))) << r.output;
}

// --check after a run that brought an archive in knows it: it runs no
// archiver, and foresees a quiet week.
TEST(Arrival, CheckAfterARunThatBroughtInAnArchiveRunsNoArchiver) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ArrivalSetup s(counted_zip());
  write_file(s.dir.at("dest/NODELIST.119"), kFirst);
  s.arrive_zipped("NODEDIFF.Z26", "NODEDIFF.126", diff_of(119, 1996, 126, 1996));
  RunResult run = s.run();
  ASSERT_EQ(0, run.exit_code) << run.output;
  ASSERT_EQ(1, archiver_calls(s)) << run.output;
  RunResult check = s.run({"--check"});
  EXPECT_EQ(8, check.exit_code) << check.output;
  EXPECT_EQ(1, archiver_calls(s)) << check.output;
}

// The log holds, for each run, each new incoming file and what it held,
// and in its last line how the run ended; a file seen before is not
// named again.
TEST(Arrival, TheLogNamesWhatArrivedAndHowTheRunEnded) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ArrivalSetup s;
  write_file(s.dir.at("razozaz.ini"), "[Options]\nLogFile=razozaz.log\n" +
                                          read_file(s.dir.at("razozaz.ini")).substr(10));
  write_file(s.dir.at("dest/NODELIST.119"), kFirst);
  s.arrive_zipped("NODEDIFF.Z26", "NODEDIFF.126", diff_of(119, 1996, 126, 1996));
  s.arrive("NODELIST.112", list_of(112, 1996));
  EXPECT_EQ(0, s.run().exit_code);
  EXPECT_EQ(8, s.run().exit_code);
  std::vector<std::string> lines;
  for (const std::string &line : split_lines(text_from_log(read_file(s.dir.at("razozaz.log")))))
    lines.push_back(line.substr(line.find("] ") + 2));
  auto count = [&](const std::string &text) {
    return std::count(lines.begin(), lines.end(), text + "\n");
  };
  EXPECT_EQ(1, count("■ Arrived: in/NODEDIFF.Z26, holding NODEDIFF.126, a nodediff for the "
                     "list of day 119 of 1996."));
  EXPECT_EQ(1, count("■ Arrived: in/NODELIST.112, the list of day 112 of 1996."));
  EXPECT_EQ(1, count("■ The run ends with exit code 0."));
  EXPECT_EQ("■ The run ends with exit code 8.\n", lines.back());
}

#if !defined(_WIN32)
// Eight weeks each bring one archive, and incoming/ is never pruned: each
// run unpacks the one new archive, and a quiet week none.
TEST(Arrival, EachIncomingArchiveIsUnpackedOnce) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  // An archiver that counts its calls, then unpacks.
  ArrivalSetup s("[Archivers]\n1=COUNTED\n[COUNTED]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\n"
                 "Uncompress=sh count.sh ^s ^d\n");
  write_file(s.dir.at("count.sh"), "echo call >>calls.txt\nexec unzip -o -qq \"$1\" -d \"$2\"\n");
  write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
  auto calls = [&] {
    std::string text = file_exists(s.dir.at("calls.txt")) ? read_file(s.dir.at("calls.txt")) : "";
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  };
  for (int week = 1; week <= 8; ++week) {
    int day = 119 + 7 * week;
    SCOPED_TRACE(day);
    char archive[16];
    snprintf(archive, sizeof archive, "NODEDIFF.Z%02d", day % 100);
    s.arrive_zipped(archive, "NODEDIFF." + std::to_string(day),
                    diff_of(day - 7, 1996, day, 1996));
    RunResult r = s.run();
    EXPECT_EQ(0, r.exit_code) << r.output;
    EXPECT_EQ(week, calls()) << r.output;
    EXPECT_EQ(list_of(day, 1996), read_file(s.dir.at("dest/NODELIST." + std::to_string(day))));
  }
  RunResult quiet = s.run();
  EXPECT_EQ(8, quiet.exit_code) << quiet.output;
  EXPECT_EQ(8, calls()) << quiet.output;
}
#endif

// However the settings file is named, one incoming file is one file: run
// as -c razozaz.ini, -c ./razozaz.ini and -c its absolute path in turn,
// each incoming file arrives once, and a file touched but not changed is
// named once as unchanged, neither unpacked nor counted again.
TEST(Arrival, OneFileArrivesOnceHoweverTheSettingsFileIsNamed) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ArrivalSetup s("", {{"ArchiveNewNodeList", "1"}});
  write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
  s.arrive_zipped("NODEDIFF.Z26", "NODEDIFF.126", diff_of(119, 1996, 126, 1996), -2);
  s.arrive("NODELIST.119", list_of(119, 1996), -3);
  const std::vector<std::vector<std::string>> names = {
      {"-c", "razozaz.ini"}, {"-c", "./razozaz.ini"}, {"-c", s.dir.at("razozaz.ini")}};
  std::vector<int> codes;
  int arrived = 0;
  for (const std::vector<std::string> &args : names) {
    RunResult r = s.run(args);
    codes.push_back(r.exit_code);
    for (size_t at = 0; (at = r.output.find("■ Arrived: ", at)) != std::string::npos; ++at)
      ++arrived;
    EXPECT_THAT(r.output, testing::Not(testing::HasSubstr("Brought in"))) << r.output;
    // The archive made in the first run is known for the one it is.
    if (codes.size() > 1) {
      EXPECT_THAT(r.output, testing::Not(testing::HasSubstr("Archiving"))) << r.output;
    }
  }
  EXPECT_THAT(codes, testing::ElementsAre(0, 8, 8));
  EXPECT_EQ(2, arrived) << "each incoming file arrives once";
  // Touched, not changed: named once, then known under its new time.
  stamp(s.dir.at("in/NODEDIFF.Z26"), 1);
  RunResult touched = s.run({"-c", s.dir.at("razozaz.ini")});
  EXPECT_EQ(8, touched.exit_code) << touched.output;
  EXPECT_THAT(touched.output, testing::HasSubstr("NODEDIFF.Z26 is unchanged"));
  EXPECT_THAT(touched.output, testing::HasSubstr("■ No files to Process.\n"));
  RunResult again = s.run();
  EXPECT_EQ(8, again.exit_code) << again.output;
  EXPECT_THAT(again.output, testing::Not(testing::HasSubstr("unchanged"))) << again.output;
}

// A record that cannot be written (a directory in its place) is named, and
// a week that would have ended 0 or 8 ends 4, as for a temp directory the
// run cannot write; a new list is installed all the same.
TEST(Arrival, ARecordThatCannotBeWrittenFailsTheWeek) {
  struct Week {
    const char *what;
    bool brings_a_nodediff;
    std::string installed_name;  // at dest/ after the run
    std::string installed;
  } weeks[] = {
      {"a week that installs a list", true, "NODELIST.126", list_of(126, 1996)},
      {"a quiet week", false, "NODELIST.119", kFirst},
  };
  for (const Week &w : weeks) {
    SCOPED_TRACE(w.what);
    ArrivalSetup s;
    write_file(s.dir.at("dest/NODELIST.119"), kFirst);
    if (w.brings_a_nodediff) write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
    make_dir(s.temp("razozaz.rec"));
    RunResult r = s.run();
    EXPECT_EQ(4, r.exit_code) << r.output;
    EXPECT_TRUE(w.installed == read_file(s.dir.at("dest/" + w.installed_name))) << r.output;
    EXPECT_THAT(r.output, HasSubstr("■ Could not write the record "));
  }
}

// The record lost, cut short at any byte or garbled: the run ends as it
// would without one, and the record is written anew.
TEST(Arrival, ADamagedRecordIsRebuilt) {
  auto week = [](ArrivalSetup &s) {
    write_file(s.dir.at("dest/NODELIST.119"), kFirst);
    write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  };
  ArrivalSetup first;
  week(first);
  RunResult made = first.run();
  ASSERT_EQ(0, made.exit_code) << made.output;
  const std::string record = read_file(first.temp("razozaz.rec"));
  ASSERT_EQ(0u, record.find("razozaz record 3\n"));
  std::vector<std::string> damaged;
  for (size_t cut = 0; cut < record.size(); ++cut) damaged.push_back(record.substr(0, cut));
  damaged.push_back("razozaz record 0\n" + record.substr(record.find('\n') + 1));
  size_t entry = record.find("\nissue\t") + 1;
  damaged.push_back(record.substr(0, entry) + "garbled\tentry\n" + record.substr(entry));
  std::string changed = record;
  changed[changed.find("Day number") + 3] = 'N';
  damaged.push_back(changed);
  for (const std::string &bytes : damaged) {
    SCOPED_TRACE(bytes.size());
    ArrivalSetup s;
    week(s);
    write_file(s.temp("razozaz.rec"), bytes);
    RunResult r = s.run();
    EXPECT_EQ(0, r.exit_code) << r.output;
    EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/NODELIST.126")));
    EXPECT_NE(std::string::npos, r.output.find("■ The record temp/razozaz.rec is cut short or "
                                               "garbled; the run decides without it and writes "
                                               "it anew.\n"))
        << r.output;
    std::string rebuilt = read_file(s.temp("razozaz.rec"));
    EXPECT_EQ(0u, rebuilt.find("razozaz record 3\nrun\t1\n")) << rebuilt;
    EXPECT_EQ(rebuilt.size() - 22, rebuilt.rfind("\nend\t"));
  }
}

}  // namespace
