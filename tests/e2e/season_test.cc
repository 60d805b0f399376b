// A season of weekly runs: about sixty weeks of a network's files arriving
// in one scratch setup laid out as the example razozaz.ini lays it out,
// razozaz run after each week with the same razozaz.ini, and after every
// run the exit code, the installed list byte for byte, its archive and
// what is left in the temp directory checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "run_fixture.h"

namespace {

// How a network names its files; each format takes the day of the year.
struct Naming {
  const char *what;
  const char *list_base, *diff_base;
  const char *list, *diff, *packed_list, *packed_diff;
};

void PrintTo(const Naming &n, std::ostream *os) { *os << n.what; }

// The name that format gives the day: a format with "%02d" takes the
// day's last two digits, any other the whole day.
std::string named(const char *format, int day) {
  char name[64];
  bool two_digits = std::string(format).find("%02d") != std::string::npos;
  std::snprintf(name, sizeof name, format, two_digits ? day % 100 : day);
  return name;
}

// What arrives in a week, as the network sends it.
enum Week {
  kDiff,         // this week's list as a nodediff
  kPackedDiff,   // the same, packed with zip
  kNothing,      // the network issues nothing (a skipped week)
  kLate,         // the network issues a list, but its diff arrives next week
  kDaily,        // seven daily lists, each as a nodediff
  kFull,         // this week's list as a full list, no nodediff
  kPackedFull,   // the same, packed with zip
  kReissue,      // the installed day's list issued again, and a nodediff made for it
  kReissueOnly,  // the installed day's list issued again, nothing else
  kCorrupt,      // this week's nodediff, damaged in transit
  kResend,       // last week's nodediff sent again intact, and this week's
  kStaleCopy,    // the issue before a re-issue arrives again, older than it
  kMissed,       // only next week's nodediff arrives: this week's never came
  kBroken,       // this week's nodediff arrives as a truncated zip
  kDamagedLater, // this week's nodediff, and a damaged full list of next week
};

// The weeks of the season, from day 340 of 2023, across the end of 2023
// and of the leap year 2024.
std::vector<Week> season() {
  std::vector<Week> weeks(60, kDiff);
  const std::map<int, Week> events = {
      {0, kFull},     {2, kPackedDiff}, {6, kNothing},      {10, kDaily},
      {14, kFull},    {18, kReissue},   {20, kReissueOnly}, {21, kStaleCopy},
      {24, kCorrupt}, {25, kResend},    {28, kLate},        {30, kMissed},
      {32, kPackedFull}, {33, kNothing}, {34, kNothing},    {35, kNothing},
      {36, kNothing}, {38, kBroken},    {40, kDaily},       {42, kDamagedLater},
      {45, kPackedDiff}, {47, kMissed}, {48, kFull},        {50, kFull},
      {58, kPackedDiff}};
  for (const auto &e : events) weeks[e.first] = e.second;
  return weeks;
}

// A day counted from the first of January 2023, as year and day of year.
struct Date {
  int year, day;
};

Date date_of(int count) {
  int year = 2023;
  for (;;) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int length = leap ? 366 : 365;
    if (count < length) return {year, count + 1};
    count -= length;
    ++year;
  }
}

// A list the network issued.
struct Issued {
  Date date;
  std::string bytes;
};

// The network: it issues lists whose content changes from issue to issue.
class Network {
 public:
  // Issues the list of the day count; each issue's nodes differ from the
  // last issue's, as the weeks of the other whole-run tests do.
  Issued issue(int count) {
    Date d = date_of(count);
    return {d, make_nodelist(d.day, d.year, nodes_of_week(issues_++))};
  }

 private:
  int issues_ = 0;
};

// The year and day that a list's or diff's first line carries.
Date header_date(const std::string &bytes) {
  std::string first = bytes.substr(0, bytes.find('\n'));
  size_t marker = first.find("Day number");
  size_t comma = first.find(',');
  size_t second = comma == std::string::npos ? comma : first.find(',', comma + 1);
  if (marker == std::string::npos || second == std::string::npos) return {0, 0};
  return {std::atoi(first.c_str() + second + 1), std::atoi(first.c_str() + marker + 10)};
}

bool older(Date a, Date b) { return a.year < b.year || (a.year == b.year && a.day < b.day); }

// The list of the same day as list, issued again with other nodes.
Issued reissued(const Issued &list, const std::string &node) {
  return {list.date, make_nodelist(list.date.day, list.date.year, {";S issued again", node})};
}

// Makes the file at path look as if it changed hours ago.
void make_older(const std::string &path) {
  std::filesystem::path p(path);
  std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) -
                                          std::chrono::hours(5));
}

// A nodediff with one data line changed, as a damaged transfer leaves it.
std::string damaged(std::string diff) {
  size_t at = diff.find("99-41-555-1", diff.find('\n'));
  EXPECT_NE(std::string::npos, at) << "no data line to damage";
  if (at != std::string::npos) diff[at + 1] = '8';
  return diff;
}

class Season : public testing::TestWithParam<Naming> {
 protected:
  // Lays out the example setup, its razozaz.ini with the network's names.
  void SetUp() override {
    std::string ini = read_file(example_ini_path());
    const Naming &n = GetParam();
    set_key(&ini, "NodeListName", n.list_base);
    set_key(&ini, "NodeDiffName", n.diff_base);
    set_key(&ini, "NewNodeListName", n.list_base);
    archive_ = std::string("nodelist/") + n.list_base + ".ZIP";
    set_key(&ini, "NewNodeListArchiveName", archive_);
    // The season's lists are of 2024: its quiet weeks are quiet, not stale.
    set_key(&ini, "StaleAfterDays", "0");
    write_file(s_.dir.at("razozaz.ini"), ini);
    for (const char *dir : {"incoming", "nodelist", "packing"})
      make_dir(s_.dir.at(dir));
  }

  // Replaces the value of key in the settings text.
  static void set_key(std::string *ini, const std::string &key, const std::string &value) {
    size_t at = ini->find("\n" + key + "=");
    ASSERT_NE(std::string::npos, at) << key;
    size_t end = ini->find('\n', at + 1);
    ini->replace(at + 1, end - at - 1, key + "=" + value);
  }

  // Puts a file into incoming/, plain or packed with zip under packed_name.
  void arrive(const std::string &name, const std::string &bytes,
              const std::string &packed_name = "") {
    if (packed_name.empty()) {
      write_file(s_.dir.at("incoming/" + name), bytes);
      incoming_[name] = bytes;
      return;
    }
    write_file(s_.dir.at("packing/" + name), bytes);
    // What arrives replaces a file of its name, as a mailer replaces it.
    std::filesystem::remove(s_.dir.at("incoming/" + packed_name));
    pack_file(kZip, s_.dir.at("incoming/" + packed_name), s_.dir.at("packing/" + name));
    incoming_[packed_name] = read_file(s_.dir.at("incoming/" + packed_name));
  }

  // Sends the nodediff from one list to the next, plain or packed.
  void send_diff(const Issued &from, const Issued &to, bool packed = false) {
    const Naming &n = GetParam();
    std::string diff = make_nodediff(from.bytes, to.bytes);
    arrive(named(n.diff, to.date.day), diff, packed ? named(n.packed_diff, to.date.day) : "");
  }

  // Checks what one run left: the installed list and its archive, the
  // temp directory, and the incoming directory as it was sent.
  void check_after_run(const Issued &installed) {
    std::vector<std::string> at_destination = names_in(s_.dir.at("nodelist"));
    ASSERT_EQ(2u, at_destination.size()) << testing::PrintToString(at_destination);
    std::string archive_name = archive_.substr(strlen("nodelist/"));
    std::string list_name = at_destination[0] == archive_name ? at_destination[1]
                                                               : at_destination[0];
    EXPECT_TRUE(installed.bytes == read_file(s_.dir.at("nodelist/" + list_name)))
        << "nodelist/" << list_name << " is not the list of day " << installed.date.day
        << " of " << installed.date.year;
    // An archive of the bytes read back the week before holds what it held
    // then: the archiver (a slow start under wine) lists only a new one.
    std::string archive = read_file(s_.dir.at(archive_));
    if (archive != read_archive_ || installed.bytes != read_list_) {
      EXPECT_EQ(list_name + "\n", zip_names(s_.dir.at(archive_)));
      EXPECT_TRUE(installed.bytes == zip_member(s_.dir.at(archive_), list_name))
          << "the archive holds another list";
      read_archive_ = archive;
      read_list_ = installed.bytes;
    }
    for (const std::string &name : names_in(s_.dir.at("temp"))) {
      EXPECT_NE('.', name[0]) << "left in temp/: " << name;
      // The lock file and the record stay for the next run.
      if (name == "razozaz.lck" || name == "razozaz.rec") continue;
      Date d = header_date(read_file(s_.dir.at("temp/" + name)));
      EXPECT_FALSE(older(d, installed.date))
          << "temp/" << name << " (day " << d.day << " of " << d.year << ") is out of date";
    }
    for (const auto &sent : incoming_)
      EXPECT_TRUE(sent.second == read_file(s_.dir.at("incoming/" + sent.first)))
          << "incoming/" << sent.first << " was changed";
  }

  RunSetup s_;
  std::string archive_;
  std::string read_archive_, read_list_;  // an archive and the list it was read to hold
  std::map<std::string, std::string> incoming_;
};

TEST_P(Season, EveryWeekTheNewestIntactListIsInstalled) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const Naming &n = GetParam();
  Network net;
  const int first_day = 339;  // day 340 of 2023
  Issued network_list = net.issue(first_day);
  Issued installed = network_list;
  Issued pending_from{};  // the list a late diff is made from
  Issued pending_next{};  // the list a diff that arrived early makes
  Issued before_reissue{};
  std::string broken_zip;  // the name of a broken archive in incoming/
  bool late = false;
  std::vector<Week> weeks = season();
  for (size_t w = 0; w < weeks.size(); ++w) {
    int today = first_day + 7 * static_cast<int>(w);
    int expected_exit = 0;
    switch (weeks[w]) {
      case kFull:
      case kPackedFull:
        // A full list ends whatever was pending: the diffs before it are stale.
        late = false;
        pending_next = Issued{};
        if (w > 0) network_list = net.issue(today);
        arrive(named(n.list, network_list.date.day), network_list.bytes,
               weeks[w] == kPackedFull ? named(n.packed_list, network_list.date.day) : "");
        break;
      case kNothing:
        expected_exit = 8;
        break;
      case kLate:
        pending_from = network_list;
        network_list = net.issue(today);
        late = true;
        expected_exit = 8;
        break;
      case kDaily:
        for (int d = today - 6; d <= today; ++d) {
          Issued next = net.issue(d);
          send_diff(network_list, next);
          network_list = next;
        }
        break;
      case kReissue: {
        Issued again = reissued(network_list, ",7,Reissued,X,Y,-,300,CM");
        arrive(named(n.list, again.date.day), again.bytes);
        Issued next = net.issue(today);
        send_diff(again, next);
        network_list = next;
        break;
      }
      case kReissueOnly: {
        // The re-issue replaces the first issue under the same name, and is
        // installed as the network's current list of its day.
        before_reissue = network_list;
        Issued again = reissued(network_list, ",8,Alone,X,Y,-,300,CM");
        arrive(named(n.list, again.date.day), again.bytes);
        network_list = again;
        break;
      }
      case kStaleCopy:
        // An older copy of the first issue changes nothing.
        arrive(named(n.list, before_reissue.date.day), before_reissue.bytes);
        make_older(s_.dir.at("incoming/" + named(n.list, before_reissue.date.day)));
        expected_exit = 8;
        break;
      case kMissed: {
        // Next week's diff, made for a list this node never got: 3, and the
        // week after, the missing diff arrives with its own.
        pending_from = network_list;
        Issued skipped = net.issue(today);
        Issued next = net.issue(today + 7);
        send_diff(skipped, next);
        network_list = skipped;
        late = true;
        pending_next = next;
        expected_exit = 3;
        break;
      }
      case kBroken: {
        pending_from = network_list;
        Issued next = net.issue(today);
        std::string zip = named(n.packed_diff, next.date.day);
        send_diff(network_list, next, true);
        std::string bytes = read_file(s_.dir.at("incoming/" + zip));
        arrive(zip, bytes.substr(0, bytes.size() / 2));
        broken_zip = zip;
        network_list = next;
        late = true;
        expected_exit = 10;
        break;
      }
      case kDamagedLater: {
        Issued next = net.issue(today);
        send_diff(network_list, next);
        std::string later = make_nodelist(date_of(today + 7).day, date_of(today + 7).year,
                                          {";S damaged in transit"});
        later[later.size() - 3] = '#';
        arrive(named(n.list, date_of(today + 7).day), later);
        network_list = next;
        break;
      }
      case kCorrupt: {
        pending_from = network_list;
        Issued next = net.issue(today);
        arrive(named(n.diff, next.date.day), damaged(make_nodediff(network_list.bytes, next.bytes)));
        network_list = next;
        late = true;
        expected_exit = 6;
        break;
      }
      case kDiff:
      case kPackedDiff:
      case kResend: {
        if (late && !broken_zip.empty()) {
          // The good archive replaces the broken one under its name.
          send_diff(pending_from, network_list, true);
          broken_zip.clear();
        } else if (late) {
          send_diff(pending_from, network_list);
        }
        late = false;
        if (!pending_next.bytes.empty()) {
          // The diff that arrived early is made for the list of this week.
          network_list = pending_next;
          pending_next = Issued{};
          break;
        }
        Issued next = net.issue(today);
        send_diff(network_list, next, weeks[w] == kPackedDiff);
        network_list = next;
        break;
      }
    }
    if (expected_exit == 0) installed = network_list;
    SCOPED_TRACE("week " + std::to_string(w) + ", day " + std::to_string(date_of(today).day) +
                 " of " + std::to_string(date_of(today).year));
    RunResult r = s_.run();
    ASSERT_EQ(expected_exit, r.exit_code) << r.output;
    check_after_run(installed);
    if (HasFatalFailure() || HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Networks, Season,
    testing::Values(
        Naming{"day_numbered", "NODELIST", "NODEDIFF", "NODELIST.%03d", "NODEDIFF.%03d",
               "NODELIST.Z%02d", "NODEDIFF.Z%02d"},
        Naming{"letter_and_two_digits", "NET", "NET", "NET.%03d", "NET.d%02d", "NET.l%02d",
               "NET.z%02d"}),
    [](const testing::TestParamInfo<Naming> &info) { return info.param.what; });

}  // namespace
