// --status: what a setup holds and since when, read from the record and
// the disk alone, as the operator reads it and as a monitoring agent
// parses it; and that reading it changes nothing, not even a time.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "os.h"
#include "process.h"
#include "programs.h"
#include "run_fixture.h"
#include "setup_lock.h"
#include "setup_state.h"

namespace {

using testing::HasSubstr;

// Runs --status (with more arguments) and checks that it changed nothing.
RunResult status_of(const RunSetup &s, const std::vector<std::string> &more = {}) {
  std::map<std::string, std::string> before = state_of(s.dir.path());
  std::vector<std::string> args = {"--status"};
  args.insert(args.end(), more.begin(), more.end());
  RunResult r = s.run(args);
  EXPECT_TRUE(before == state_of(s.dir.path())) << "--status changed the setup";
  return r;
}

// The day of the year and the year days before today, by the clock: the
// plain binary's clock cannot be set, so the lists are dated from it.
struct Day {
  int day;
  int year;
};
Day days_ago(int days) {
  time_t then = time(nullptr) - static_cast<time_t>(days) * 86400;
  struct tm utc {};
#if defined(_WIN32)
  gmtime_s(&utc, &then);
#else
  gmtime_r(&then, &utc);
#endif
  return {utc.tm_yday + 1, utc.tm_year + 1900};
}

// The name of base's file of day, the day in three digits as networks
// name their files.
std::string named(const std::string &base, const Day &d) {
  char ext[8];
  snprintf(ext, sizeof ext, ".%03d", d.day);
  return base + ext;
}

// A setup that unpacks from in/ and moves its lists to dest/.
struct MovingSetup : RunSetup {
  MovingSetup() {
    make_dir(dir.at("in"));
    write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}});
  }
};

// A season of one setup, with the status after each step: its key lines
// and its code, from the first setup to a run that stopped half way and
// a lock another run holds.
TEST(Status, SaysWhatEachWeekLeft) {
  const Day first = days_ago(16), second = days_ago(9), third = days_ago(2);
  MovingSetup s;
  make_dir(s.dir.at("hub"));
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}, {"MakeNodeDiffTo", "hub/"}});
  RunResult fresh = status_of(s);
  EXPECT_EQ(1, fresh.exit_code) << fresh.output;
  EXPECT_THAT(fresh.output, HasSubstr("■ No list is installed yet: put the network's current full "
                                      "list into in/.\n"
                                      "    Installed list: none\n"
                                      "    Last run: none recorded\n"));
  EXPECT_THAT(fresh.output, HasSubstr("    Record: none yet; the next run writes it.\n"));
  EXPECT_EQ(std::string::npos, fresh.output.find("KRVTOOLS")) << "no banner before the first line";

  write_file(s.dir.at("in/" + named("NODELIST", first)), list_of(first.day, first.year));
  ASSERT_EQ(0, s.run().exit_code);
  RunResult installed = status_of(s);
  EXPECT_EQ(0, installed.exit_code) << installed.output;
  const std::string first_path = "dest/" + named("NODELIST", first);
  EXPECT_EQ(0u, installed.output.find("■ All is well: " + first_path + ", of day " +
                                      std::to_string(first.day) + " of " +
                                      std::to_string(first.year) + " ("))
      << installed.output;
  EXPECT_THAT(installed.output, HasSubstr(", CRC " + header_crc(list_of(first.day, first.year)) +
                                          ", matches; 16 days old\n    Network: testnet\n"
                                          "    Arrived: run 1, "));
  EXPECT_THAT(installed.output, HasSubstr(" UTC; installed by that run\n"));
  EXPECT_THAT(installed.output,
              HasSubstr("    Next issue: not known until two issues of different days were "
                        "installed\n    Incoming: 1 file, all known; no broken archive; nothing "
                        "set aside\n"));

  write_file(s.dir.at("in/" + named("NODEDIFF", second)),
             diff_of(first.day, first.year, second.day, second.year));
  ASSERT_EQ(0, s.run().exit_code);
  ASSERT_EQ(8, s.run().exit_code);
  RunResult quiet = status_of(s);
  EXPECT_EQ(0, quiet.exit_code) << quiet.output;
  const Day next = days_ago(2);
  EXPECT_THAT(quiet.output, HasSubstr("    Last run: run 3, "));
  EXPECT_THAT(quiet.output, HasSubstr(" UTC, ended with 8 (Nothing to do.)\n"
                                      "    Next issue: day " + std::to_string(next.day) + " of " +
                                      std::to_string(next.year)));
  EXPECT_THAT(quiet.output, HasSubstr("), weekly, likely as " + named("NODEDIFF", next)));

  // A run stopped after it moved the next list into place, before it
  // wrote the record.
  const std::string third_path = "dest/" + named("NODELIST", third);
  write_file(s.dir.at(third_path), list_of(third.day, third.year));
  RunResult stopped = status_of(s);
  EXPECT_EQ(9, stopped.exit_code) << stopped.output;
  EXPECT_EQ(0u, stopped.output.find("■ " + third_path + " was put in place by a run that did not "
                                    "finish; the next run finishes it.\n"))
      << stopped.output;
  EXPECT_THAT(stopped.output, HasSubstr("    Arrived: not in the record yet; the next run "
                                        "records it\n    Hub's nodediff: hub/" +
                                        named("NODEDIFF", third) +
                                        ", making the list of day " + std::to_string(third.day) +
                                        " of " + std::to_string(third.year) +
                                        ", not known to be the one made\n    Unfinished: a run "
                                        "that did not finish put " + third_path + " in place.\n"));
  ASSERT_EQ(0, s.run().exit_code);
  EXPECT_EQ(0, status_of(s).exit_code);

  PlatSetupLock lock;
  ASSERT_EQ(kLockTaken, plat_lock_try(&lock, s.temp(kPlatLockName).c_str()));
  RunResult held = status_of(s);
  plat_lock_release(&lock);
  EXPECT_EQ(11, held.exit_code) << held.output;
  EXPECT_EQ(0u, held.output.find("■ Another run, process " +
                                 std::to_string(plat_os_process_id()) +
                                 ", holds this setup now; what follows is what the runs before "
                                 "it left.\n    Installed list: " + third_path + ", "))
      << held.output;
}

// A broken archive counts, with 10, until a list that arrived after it is
// installed; then it is named as out of date and the status is well.
TEST(Status, ABrokenArchiveCountsUntilItIsOutOfDate) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const Day first = days_ago(10), later = days_ago(3);
  MovingSetup s;
  write_file(s.dir.at("razozaz.ini"), read_file(s.dir.at("razozaz.ini")) + example_archivers());
  write_file(s.dir.at("in/" + named("NODELIST", first)), list_of(first.day, first.year));
  ASSERT_EQ(0, s.run().exit_code);
  write_file(s.dir.at("NODEDIFF.1"), diff_of(first.day, first.year, later.day, later.year));
  pack_file(kZip, s.dir.at("in/NODEDIFF.Z01"), s.dir.at("NODEDIFF.1"));
  std::string packed = read_file(s.dir.at("in/NODEDIFF.Z01"));
  write_file(s.dir.at("in/NODEDIFF.Z01"), packed.substr(0, packed.size() / 2));
  ASSERT_EQ(10, s.run().exit_code);
  const std::string broken = "in/NODEDIFF.Z01";
  RunResult before = status_of(s);
  EXPECT_EQ(10, before.exit_code) << before.output;
  EXPECT_EQ(0u, before.output.find("■ " + broken + " could not be unpacked: fetch it again, or "
                                   "install its archiver; the next run tries it again.\n"))
      << before.output;
  EXPECT_THAT(before.output, HasSubstr("    Incoming: 2 files, all known; 1 broken archive; "
                                       "nothing set aside\n    Broken: " + broken +
                                       " did not unpack; the next run tries it again\n"));

  write_file(s.dir.at("in/" + named("NODELIST", later)), list_of(later.day, later.year));
  ASSERT_EQ(0, s.run().exit_code);
  RunResult after = status_of(s);
  EXPECT_EQ(0, after.exit_code) << after.output;
  EXPECT_THAT(after.output, HasSubstr("    Broken: " + broken + " did not unpack; it is out of "
                                      "date: a list that arrived after it is installed\n"));
}

// The weeks of real networks: TQWNet's nodediffs across a year end, and
// fsxNet's full lists, each Friday's.
TEST(Status, ExpectsTheNextIssueOfARealNetwork) {
  const struct {
    const char *what;
    const char *base;
    const char *dir;
    std::vector<const char *> weeks;  // the first a list, then what arrives each week
    const char *next;
  } networks[] = {
      {"TQWNet", "tqwnet", "tqwnet/chain-2025d325-to-2026d002/",
       {"tqwnet.325", "tqwnet.d32", "tqwnet.d39", "tqwnet.d46", "tqwnet.d53", "tqwnet.d60",
        "tqwnet.d02"},
       "    Next issue: day 9 of 2026 (2026-01-09), weekly, likely as tqwnet.d09; "},
      {"fsxNet", "FSXNET", "fsxnet/", {"FSXNET.332", "FSXNET.339", "FSXNET.346"},
       "    Next issue: day 353 of 2020 (2020-12-18), weekly, likely as FSXNET.353; "},
  };
  for (const auto &n : networks) {
    SCOPED_TRACE(n.what);
    MovingSetup s;
    s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}, {"NodeListName", n.base},
                 {"NodeDiffName", n.base}, {"NewNodeListName", n.base}});
    for (const char *week : n.weeks) {
      write_file(s.dir.at(std::string("in/") + week),
                 read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/tests/data/realdata/" + n.dir +
                           week));
      RunResult r = s.run();
      ASSERT_EQ(0, r.exit_code) << r.output;
    }
    RunResult status = status_of(s);
    EXPECT_EQ(0, status.exit_code) << status.output;
    EXPECT_THAT(status.output, HasSubstr(n.next));
  }
}

// The JSON object, read back by Python's json module, holds the facts of
// the text form under its stable keys.
TEST(Status, JsonHoldsTheFactsOfTheText) {
#if defined(_WIN32)
  GTEST_SKIP() << "python3 of the build machine does not run under wine";
#endif
  std::string python = program_file("python3");
  if (python.empty()) GTEST_SKIP() << "python3 not installed: apt-get install python3";
  const Day first = days_ago(30), second = days_ago(23);
  MovingSetup s;
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"MoveNNL", "1"}, {"StaleAfterDays", "21"}});
  write_file(s.dir.at("in/" + named("NODELIST", first)), list_of(first.day, first.year));
  ASSERT_EQ(0, s.run().exit_code);
  write_file(s.dir.at("in/" + named("NODEDIFF", second)),
             diff_of(first.day, first.year, second.day, second.year));
  ASSERT_EQ(0, s.run().exit_code);
  RunResult text = status_of(s);
  RunResult json = status_of(s, {"--json"});
  EXPECT_EQ(12, text.exit_code) << text.output;
  EXPECT_EQ(12, json.exit_code) << json.output;
  write_file(s.dir.at("status.json"), json.output);
  // Each fact as Python reads it, one line each, in the words of the text.
  const char *script =
      "import json, sys\n"
      "d = json.load(open(sys.argv[1], encoding='ascii'))\n"
      "i = d['installed']\n"
      "print('code', d['exit_code'])\n"
      "print('summary', d['summary'])\n"
      "print('installed', i['path'], i['day'], i['year'], i['date'], '%05d' % i['crc'], "
      "i['crc_matches'], i['age_days'], i['network'])\n"
      "print('runs', i['arrived_run'], i['installed_run'], i['arrived_at'][-1], d['last_run'])\n"
      "n = d['next_issue']\n"
      "print('next', n['day'], n['year'], n['name'], n['interval_days'])\n"
      "print('stale', d['stale'], 'lock', d['lock'], 'record', d['record'])\n"
      "c = d['incoming']\n"
      "print('incoming', c['read'], c['files'], c['known'], c['broken'], c['set_aside'], "
      "d['outputs'])\n";
  ProcessEnd end = wait_process(start_process({python, "-c", script, s.dir.at("status.json")},
                                              s.dir.path(), s.dir.at("python.txt")));
  std::string facts = read_file(s.dir.at("python.txt"));
  ASSERT_EQ(0, end.exit_code) << facts << json.output;
  const std::string path = "dest/" + named("NODELIST", second);
  const Day next = days_ago(16);
  std::vector<std::string> lines = split_lines(facts);
  for (std::string &line : lines) line = line.substr(0, line.find_last_not_of("\r\n") + 1);
  // The first line of the text is the summary; the other facts stand in
  // its lines as the JSON has them.
  std::string summary = text.output.substr(strlen("■ "), text.output.find('\n') - strlen("■ "));
  EXPECT_THAT(text.output, HasSubstr("    Installed list: " + path + ", day " +
                                     std::to_string(second.day) + " of " +
                                     std::to_string(second.year)));
  EXPECT_THAT(text.output, HasSubstr("; 23 days old, more than StaleAfterDays=21\n"));
  // "    Last run: run 2, 2027-01-05 04:54:17 UTC, ..." is "2027-01-05T04:54:17Z" in JSON.
  size_t last = text.output.find("    Last run: run 2, ");
  ASSERT_NE(std::string::npos, last) << text.output;
  std::string last_at = text.output.substr(last + 21, 10) + "T" + text.output.substr(last + 32, 8) + "Z";
  char iso[16];
  struct tm date {};
  date.tm_year = second.year - 1900;
  date.tm_mday = second.day;
  mktime(&date);
  strftime(iso, sizeof iso, "%Y-%m-%d", &date);
  EXPECT_THAT(lines,
              testing::ElementsAre(
                  "code 12", "summary " + summary,
                  "installed " + path + " " + std::to_string(second.day) + " " +
                      std::to_string(second.year) + " " + iso + " " +
                      header_crc(list_of(second.day, second.year)) + " True 23 testnet",
                  "runs 2 2 Z {'run': 2, 'at': '" + last_at + "', 'exit_code': 0}",
                  "next " + std::to_string(next.day) + " " + std::to_string(next.year) +
                      " " + named("NODEDIFF", next) + " 7",
                  "stale {'after_days': 21, 'stale': True} lock {'held': False, 'holder': None} "
                  "record read",
                  "incoming True 2 2 [] [] []"))
      << json.output;
  EXPECT_THAT(text.output, HasSubstr("    Next issue: day " + std::to_string(next.day)));
}

}  // namespace
