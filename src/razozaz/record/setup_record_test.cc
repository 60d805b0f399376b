#include "setup_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "scratch.h"

namespace {

// The record's hash of text: FNV-1a of 64 bits, in sixteen hex digits.
std::string fnv_hex(const std::string &text) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
  char hex[20];
  snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

// A record with one archive of two members, a broken archive, and two
// issues of one day; fields hold tabs and backslashes.
SetupRecord sample() {
  SetupRecord r{};
  r.run = 12;
  RecordFile zip{"in/NODELIST.Z02", 4321, 1767300000123456789LL, 0x0123456789abcdefULL,
                 {12, 1767300000123456789LL}, false, {}};
  zip.members.push_back({"NODELIST.002", kWeekList, {true, 2026, 2, 0}, 1, 0xfedcba9876543210ULL,
                         ";A Testnet Nodelist for Friday, January 2, 2026 -- Day number 002 : "
                         "12345\n"});
  zip.members.push_back({"NODEDIFF.002", kWeekDiff, {true, 2025, 360, 0}, 0, 1,
                         ";A odd\tline with a \\ in it\r\n"});
  r.files.push_back(zip);
  r.files.push_back({"in/NODEDIFF.A09", 10, 5, 7, {11, 5}, true, {}});
  r.issues.push_back(
      {";A Testnet -- Day number 002 : 12345\n", {true, 2026, 2, 0}, {11, 99}, false});
  r.issues.push_back({";A Testnet -- Day number 002 : 54321\n", {true, 2026, 2, 0}, {12, 1}, true});
  const std::string issue = ";A Testnet -- Day number 002 : 54321\n";
  r.outputs.push_back({kOutputList, "nodelist/NODELIST.002", 9000, 1767300000000000001LL,
                       0x1111222233334444ULL, issue, "", 0, ""});
  r.outputs.push_back({kOutputArchive, "nodelist/NODE\tLIST.ZIP", 4000, 7, 0xaULL, issue,
                       "NODELIST.002", 0xbULL, ""});
  r.outputs.push_back({kOutputDiff, "hub/NODEDIFF.002", 300, 8, 0xcULL, issue, "", 0,
                       ";A Testnet -- Day number 360 : 11111\n"});
  r.last_time = 1767300000;
  r.last_code = 8;
  return r;
}

void expect_same(const SetupRecord &a, const SetupRecord &b) {
  EXPECT_EQ(a.run, b.run);
  ASSERT_EQ(a.files.size(), b.files.size());
  for (size_t i = 0; i < a.files.size(); ++i) {
    const RecordFile &x = a.files[i];
    const RecordFile &y = b.files[i];
    EXPECT_EQ(x.path, y.path);
    EXPECT_EQ(x.size, y.size);
    EXPECT_EQ(x.mtime, y.mtime);
    EXPECT_EQ(x.hash, y.hash);
    EXPECT_EQ(0, compare_arrivals(x.arrived, y.arrived));
    EXPECT_EQ(x.failed, y.failed);
    ASSERT_EQ(x.members.size(), y.members.size());
    for (size_t m = 0; m < x.members.size(); ++m) {
      EXPECT_EQ(x.members[m].name, y.members[m].name);
      EXPECT_EQ(x.members[m].kind, y.members[m].kind);
      EXPECT_EQ(0, compare_dates(x.members[m].date, y.members[m].date));
      EXPECT_EQ(x.members[m].crc, y.members[m].crc);
      EXPECT_EQ(x.members[m].hash, y.members[m].hash);
      EXPECT_EQ(x.members[m].first_line, y.members[m].first_line);
    }
  }
  ASSERT_EQ(a.issues.size(), b.issues.size());
  for (size_t i = 0; i < a.issues.size(); ++i) {
    EXPECT_EQ(a.issues[i].first_line, b.issues[i].first_line);
    EXPECT_EQ(0, compare_dates(a.issues[i].date, b.issues[i].date));
    EXPECT_EQ(0, compare_arrivals(a.issues[i].arrived, b.issues[i].arrived));
    EXPECT_EQ(a.issues[i].installed, b.issues[i].installed);
  }
  ASSERT_EQ(a.outputs.size(), b.outputs.size());
  for (size_t i = 0; i < a.outputs.size(); ++i) {
    const RecordOutput &x = a.outputs[i];
    const RecordOutput &y = b.outputs[i];
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.path, y.path);
    EXPECT_EQ(x.size, y.size);
    EXPECT_EQ(x.mtime, y.mtime);
    EXPECT_EQ(x.hash, y.hash);
    EXPECT_EQ(x.issue, y.issue);
    EXPECT_EQ(x.member, y.member);
    EXPECT_EQ(x.member_hash, y.member_hash);
    EXPECT_EQ(x.from_issue, y.from_issue);
  }
  EXPECT_EQ(a.last_time, b.last_time);
  EXPECT_EQ(a.last_code, b.last_code);
}

TEST(SetupRecord, IsWrittenWholeAndReadBack) {
  ScratchDir dir;
  std::string path = dir.at("razozaz.rec");
  ASSERT_TRUE(save_record(path.c_str(), sample()));
  SetupRecord back;
  ASSERT_EQ(kRecordRead, load_record(path.c_str(), &back));
  expect_same(sample(), back);
  // One line per entry, readable: the version first, "end" last.
  std::string text = read_file(path);
  EXPECT_EQ(0u, text.find("razozaz record 2\nrun\t12\nfile\tin/NODELIST.Z02\t4321\t"));
  EXPECT_NE(std::string::npos, text.find("\nheld\tNODEDIFF.002\tdiff\t1\t2025\t360\t"));
  EXPECT_NE(std::string::npos, text.find("\nmade\tarchive\tnodelist/NODE\\tLIST.ZIP\t4000\t7\t"));
  EXPECT_NE(std::string::npos, text.find("\nlast\t1767300000\t8\n"));
  EXPECT_EQ(text.size() - 22, text.rfind("\nend\t"));
  // Only the record is left: the new file was renamed into place.
  EXPECT_EQ(std::vector<std::string>{"razozaz.rec"}, names_in(dir.path()));
  const RecordIssue *issue = record_issue(back, ";A Testnet -- Day number 002 : 54321\n");
  ASSERT_NE(nullptr, issue);
  EXPECT_TRUE(issue->installed);
  EXPECT_EQ(nullptr, record_issue(back, ";A Testnet -- Day number 002 : 00000\n"));
  ASSERT_NE(nullptr, record_file(back, "in/NODEDIFF.A09"));
  EXPECT_TRUE(record_file(back, "in/NODEDIFF.A09")->failed);
  ASSERT_NE(nullptr, installed_issue(back));
  EXPECT_EQ(";A Testnet -- Day number 002 : 54321\n", installed_issue(back)->first_line);
  ASSERT_NE(nullptr, record_output(back, kOutputDiff));
  EXPECT_EQ("hub/NODEDIFF.002", record_output(back, kOutputDiff)->path);
}

// A record of the version before, which knew no outputs, is read as it
// stands: a setup keeps what it remembered across the upgrade.
TEST(SetupRecord, TheVersionBeforeIsRead) {
  ScratchDir dir;
  std::string path = dir.at("razozaz.rec");
  SetupRecord old = sample();
  old.outputs.clear();
  old.last_time = 0;
  old.last_code = 0;
  ASSERT_TRUE(save_record(path.c_str(), old));
  std::string text = read_file(path);
  text.replace(0, strlen("razozaz record 2"), "razozaz record 1");
  // The end line's hash covers the version line too.
  size_t end = text.rfind("end\t");
  write_file(path, text.substr(0, end) + "end\t" + fnv_hex(text.substr(0, end)) + "\n");
  SetupRecord back;
  ASSERT_EQ(kRecordRead, load_record(path.c_str(), &back));
  expect_same(old, back);
}

TEST(SetupRecord, MissingIsNoRecord) {
  ScratchDir dir;
  SetupRecord back = sample();
  EXPECT_EQ(kRecordMissing, load_record(dir.at("razozaz.rec").c_str(), &back));
  EXPECT_EQ(0, back.run);
  EXPECT_TRUE(back.files.empty());
  EXPECT_TRUE(back.issues.empty());
}

// Every byte at which the file may be cut, short of the whole, gives no
// record at all, never a part of one.
TEST(SetupRecord, CutShortAtEveryByteIsDamaged) {
  ScratchDir dir;
  std::string path = dir.at("razozaz.rec");
  ASSERT_TRUE(save_record(path.c_str(), sample()));
  std::string whole = read_file(path);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    write_file(path, whole.substr(0, cut));
    SetupRecord back = sample();
    EXPECT_EQ(kRecordDamaged, load_record(path.c_str(), &back)) << "cut at " << cut;
    EXPECT_EQ(0, back.run) << "cut at " << cut;
    EXPECT_TRUE(back.files.empty() && back.issues.empty()) << "cut at " << cut;
  }
}

TEST(SetupRecord, GarbledIsDamaged) {
  ScratchDir dir;
  std::string path = dir.at("razozaz.rec");
  ASSERT_TRUE(save_record(path.c_str(), sample()));
  std::string whole = read_file(path);
  struct Garble {
    const char *what;
    std::string from, to;
  };
  const Garble garbles[] = {
      {"another version", "razozaz record 2", "razozaz record 3"},
      {"an unknown output", "\nmade\tdiff\t", "\nmade\tlink\t"},
      {"an output without its issue", "\t300\t8\t000000000000000c\t;A", "\t300\t8\t000000000000000c\t\t;A"},
      {"an exit code past 255", "\nlast\t1767300000\t8\n", "\nlast\t1767300000\t256\n"},
      {"a number with letters", "\t4321\t", "\t43x1\t"},
      {"a short hash", "0123456789abcdef", "0123456789abcde"},
      {"an unknown entry", "\nissue\t", "\nissued\t"},
      {"a field too few", "\tfailed\n", "\n"},
      {"a bad escape", "\\t", "\\q"},
      {"text after end", "\nend\t", "\nend\tnot a hash\nend\t"},
      {"a first line changed", "January 2", "January 3"},
      {"a state unknown", "\tok\n", "\tfine\n"},
  };
  for (const Garble &g : garbles) {
    std::string text = whole;
    size_t at = text.find(g.from);
    ASSERT_NE(std::string::npos, at) << g.what;
    text.replace(at, g.from.size(), g.to);
    write_file(path, text);
    SetupRecord back = sample();
    EXPECT_EQ(kRecordDamaged, load_record(path.c_str(), &back)) << g.what;
    EXPECT_TRUE(back.files.empty() && back.issues.empty()) << g.what;
  }
  write_file(path, whole + "run\t3\n");
  SetupRecord after;
  EXPECT_EQ(kRecordDamaged, load_record(path.c_str(), &after));
  write_file(path, std::string("\0\0\0\0", 4));
  SetupRecord back;
  EXPECT_EQ(kRecordDamaged, load_record(path.c_str(), &back));
}

TEST(SetupRecord, HashTellsContentApart) {
  ScratchDir dir;
  write_file(dir.at("a"), "the same\r\n");
  write_file(dir.at("b"), "the same\r\n");
  write_file(dir.at("c"), "the same\n");
  uint64_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(hash_file(dir.at("a").c_str(), &a));
  ASSERT_TRUE(hash_file(dir.at("b").c_str(), &b));
  ASSERT_TRUE(hash_file(dir.at("c").c_str(), &c));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_FALSE(hash_file(dir.at("none").c_str(), &a));
}

}  // namespace
