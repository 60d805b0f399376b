/*
 * Checks that the setup record survives a save and a load, that a damaged one yields an empty
 * record, and that its installs and content hashes behave as their callers rely on. One fixed
 * record, sample(), feeds the round trip and the damage tests, which work on its text on disk in a
 * scratch directory. The expected lines and the garbled pieces quote its values literally, so a
 * change to sample() has to be carried into those strings too. Records of older versions are built
 * by hand, with a hash computed here and not by the code under test.
 */
#include "setup_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "scratch.h"

namespace {

// The record's hash of text: FNV-1a of 64 bits, in sixteen hex digits.
std::string fnv_hex(const std::string &text) {
  // The bytes are taken as unsigned char because a negative char would be sign-extended to 64 bits
  // and change the upper half of the hash too.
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
  // The time in nanoseconds is past 2^53, so a reader that went through a double would lose its
  // last digits and fail the comparison.
  RecordFile zip{"in/NODELIST.Z02", 4321, 1767300000123456789LL, 0x0123456789abcdefULL,
                 {12, 1767300000123456789LL}, false, {}};
  zip.members.push_back({"NODELIST.002", kWeekList, {true, 2026, 2, 0}, 1, 0xfedcba9876543210ULL,
                         ";A Testnet Nodelist for Friday, January 2, 2026 -- Day number 002 : "
                         "12345\n"});
  // This first line holds a tab, a backslash and a CR LF, each of which must come back exactly
  // although tabs and newlines divide the record itself. The hash of 1 needs its leading zeros to
  // fill sixteen digits.
  zip.members.push_back({"NODEDIFF.002", kWeekDiff, {true, 2025, 360, 0}, 0, 1,
                         ";A odd\tline with a \\ in it\r\n"});
  r.files.push_back(zip);
  // A file that failed has no members, so its entry must be readable with nothing held under it.
  r.files.push_back({"in/NODEDIFF.A09", 10, 5, 7, {11, 5}, true, {}});
  // Both issues have the same date and differ only in the number that ends their first line, so a
  // lookup by date could not tell them apart. Only the second is installed, and its clock of 0
  // stands for unknown.
  r.issues.push_back(
      {";A Testnet -- Day number 002 : 12345\n", {true, 2026, 2, 0}, {11, 99}, false, 1767200000});
  r.issues.push_back(
      {";A Testnet -- Day number 002 : 54321\n", {true, 2026, 2, 0}, {12, 1}, true, 0});
  r.installs.push_back({";A Testnet -- Day number 360 : 11111\n", {true, 2025, 360, 0},
                        "NODELIST.360", 10, 1766700000, 0, 0});
  r.installs.push_back({";A Testnet -- Day number 002 : 54321\n", {true, 2026, 2, 0},
                        "NODE\tDIFF.002", 12, 1767300000, 12, 1767300000});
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

// Compares field by field, so that a failure names the field that differs. A new field of the
// record has to be added here, or its loss on the way to disk goes unnoticed.
void expect_same(const SetupRecord &a, const SetupRecord &b) {
  EXPECT_EQ(a.run, b.run);
  // The sizes are asserted before the loops because b is indexed by a's count. A failed ASSERT
  // leaves only this function; the calling test goes on.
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
    EXPECT_EQ(a.issues[i].seen, b.issues[i].seen);
  }
  ASSERT_EQ(a.installs.size(), b.installs.size());
  for (size_t i = 0; i < a.installs.size(); ++i) {
    const RecordInstall &x = a.installs[i];
    const RecordInstall &y = b.installs[i];
    EXPECT_EQ(x.first_line, y.first_line);
    EXPECT_EQ(0, compare_dates(x.date, y.date));
    EXPECT_EQ(x.came_as, y.came_as);
    EXPECT_EQ(x.arrived_run, y.arrived_run);
    EXPECT_EQ(x.arrived_time, y.arrived_time);
    EXPECT_EQ(x.installed_run, y.installed_run);
    EXPECT_EQ(x.installed_time, y.installed_time);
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

// The round trip alone would pass if writer and reader changed the format together, so pieces of
// the text are checked literally as well.
TEST(SetupRecord, IsWrittenWholeAndReadBack) {
  ScratchDir dir;
  std::string path = dir.at("razozaz.rec");
  ASSERT_TRUE(save_record(path.c_str(), sample(), nullptr));
  SetupRecord back;
  ASSERT_EQ(kRecordRead, load_record(path.c_str(), &back));
  expect_same(sample(), back);
  // One line per entry, readable: the version first, "end" last.
  std::string text = read_file(path);
  // Finding the text at position 0 means that the file begins with it.
  EXPECT_EQ(0u, text.find("razozaz record 3\nrun\t12\nfile\tin/NODELIST.Z02\t4321\t"));
  // The fields are dated, year, day, the two numbers of the arrival, installed (0), seen, and the
  // first line last.
  EXPECT_NE(std::string::npos, text.find("\nissue\t1\t2026\t2\t11\t99\t0\t1767200000\t;A "));
  // The tab inside the name and the newline that ends the first line are written as two-character
  // escapes, which keeps the entry on one line with its fields countable.
  EXPECT_NE(std::string::npos,
            text.find("\ninstalled\t1\t2026\t2\t12\t1767300000\t12\t1767300000\t"
                      "NODE\\tDIFF.002\t;A Testnet -- Day number 002 : 54321\\n\n"));
  EXPECT_NE(std::string::npos, text.find("\nheld\tNODEDIFF.002\tdiff\t1\t2025\t360\t"));
  EXPECT_NE(std::string::npos, text.find("\nmade\tarchive\tnodelist/NODE\\tLIST.ZIP\t4000\t7\t"));
  EXPECT_NE(std::string::npos, text.find("\nlast\t1767300000\t8\n"));
  // The tail is 22 bytes: five for the newline, "end" and tab, sixteen hash digits and the closing
  // newline.
  EXPECT_EQ(text.size() - 22, text.rfind("\nend\t"));
  // Only the record is left: the new file was renamed into place.
  EXPECT_EQ(std::vector<std::string>{"razozaz.rec"}, names_in(dir.path()));
  const RecordIssue *issue = record_issue(back, ";A Testnet -- Day number 002 : 54321\n");
  ASSERT_NE(nullptr, issue);
  EXPECT_TRUE(issue->installed);
  // The day matches two entries but the first line matches none, so the result is null.
  EXPECT_EQ(nullptr, record_issue(back, ";A Testnet -- Day number 002 : 00000\n"));
  ASSERT_NE(nullptr, record_file(back, "in/NODEDIFF.A09"));
  EXPECT_TRUE(record_file(back, "in/NODEDIFF.A09")->failed);
  ASSERT_NE(nullptr, installed_issue(back));
  EXPECT_EQ(";A Testnet -- Day number 002 : 54321\n", installed_issue(back)->first_line);
  ASSERT_NE(nullptr, record_output(back, kOutputDiff));
  EXPECT_EQ("hub/NODEDIFF.002", record_output(back, kOutputDiff)->path);
}

// Records of the versions before, as they wrote them (the first knew no
// outputs and no last run, neither knew the issues' clock or the
// installs), are read as they stand: a setup keeps what it remembered
// across the upgrade.
TEST(SetupRecord, TheVersionsBeforeAreRead) {
  // The issue line here goes from the installed flag straight to the first line. The current
  // version has the clock between them and rejects a line without it, so the version line decides
  // which layout is expected.
  const std::string body =
      "run\t12\n"
      "file\tin/NODEDIFF.A09\t10\t5\t0000000000000007\t11\t5\tfailed\n"
      "issue\t1\t2026\t2\t12\t1\t1\t;A Testnet -- Day number 002 : 54321\\n\n";
  // Added for version 2 only, which is why one output is expected there and none for version 1.
  const std::string made =
      "made\tlist\tnodelist/NODELIST.002\t9000\t17\t0000000000003039\t;A Testnet -- Day "
      "number 002 : 54321\\n\nlast\t1767300000\t8\n";
  const struct {
    std::string text;
    size_t outputs;
  } versions[] = {{"razozaz record 1\n" + body, 0}, {"razozaz record 2\n" + body + made, 1}};
  for (const auto &version : versions) {
    const std::string &text = version.text;
    SCOPED_TRACE(text.substr(0, 16));
    ScratchDir dir;
    std::string path = dir.at("razozaz.rec");
    // The hash covers the version line and the last newline before "end", so it is taken over the
    // whole text built so far.
    write_file(path, text + "end\t" + fnv_hex(text) + "\n");
    SetupRecord back;
    ASSERT_EQ(kRecordRead, load_record(path.c_str(), &back));
    EXPECT_EQ(12, back.run);
    ASSERT_EQ(1u, back.files.size());
    EXPECT_TRUE(back.files[0].failed);
    ASSERT_NE(nullptr, installed_issue(back));
    // A clock that the old line did not carry is read as 0, unknown.
    EXPECT_EQ(0, installed_issue(back)->seen);
    EXPECT_EQ(0, compare_arrivals(ArrivalOrder{12, 1}, installed_issue(back)->arrived));
    EXPECT_TRUE(back.installs.empty());
    EXPECT_EQ(version.outputs, back.outputs.size());
  }
}

// The installs are the last few, each issue once however many weeks it
// stays installed.
TEST(SetupRecord, KeepsTheLastInstalls) {
  // Twelve issues are noted twice each. The second call must add nothing, and with room for eight,
  // days 1 to 4 drop out and days 5 to 12 remain.
  SetupRecord r{};
  for (int day = 1; day <= 12; ++day) {
    // The cast is needed because braces do not allow an int variable to be narrowed.
    RecordInstall install{"day " + std::to_string(day), {true, 2027, static_cast<int16_t>(day), 0},
                          "NODEDIFF." + std::to_string(day), day, day, day, day};
    note_install(&r, install);
    note_install(&r, install);
  }
  ASSERT_EQ(kMostInstalls, r.installs.size());
  EXPECT_EQ("day 5", r.installs.front().first_line);
  EXPECT_EQ("day 12", r.installs.back().first_line);
}

// The record is filled beforehand, so the empty fields afterwards show that loading clears what it
// was given even when there is no file.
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
  ASSERT_TRUE(save_record(path.c_str(), sample(), nullptr));
  std::string whole = read_file(path);
  // Cut 0 leaves an empty file, which counts as damaged and not as missing. The last cut removes
  // only the final newline, after a complete hash, and must be refused too.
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
  ASSERT_TRUE(save_record(path.c_str(), sample(), nullptr));
  std::string whole = read_file(path);
  struct Garble {
    const char *what;
    std::string from, to;
  };
  // Each pair replaces the first place where its text occurs. The hash after "end" is not computed
  // anew, so it no longer fits the changed text.
  const Garble garbles[] = {
      {"another version", "razozaz record 3", "razozaz record 4"},
      {"an install without its first line", "NODE\\tDIFF.002\t;A Testnet -- Day number 002 : 54321\\n\n", "NODE\\tDIFF.002\t\n"},
      {"an issue without its clock", "\t0\t1767200000\t;A", "\t0\t;A"},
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
    // Stops when sample() no longer produces the text to be garbled; replace would throw at npos.
    ASSERT_NE(std::string::npos, at) << g.what;
    text.replace(at, g.from.size(), g.to);
    write_file(path, text);
    SetupRecord back = sample();
    EXPECT_EQ(kRecordDamaged, load_record(path.c_str(), &back)) << g.what;
    EXPECT_TRUE(back.files.empty() && back.issues.empty()) << g.what;
  }
  // The record before the added line is complete and its hash right, yet nothing may follow the
  // "end" line.
  write_file(path, whole + "run\t3\n");
  SetupRecord after;
  EXPECT_EQ(kRecordDamaged, load_record(path.c_str(), &after));
  // The length is given because a string made from the pointer alone would end at the first zero
  // byte and be empty.
  write_file(path, std::string("\0\0\0\0", 4));
  SetupRecord back;
  EXPECT_EQ(kRecordDamaged, load_record(path.c_str(), &back));
}

// Files a and b differ in name only and must hash alike; c differs only in its line ending, so the
// bytes are hashed without any conversion of text. A file that does not exist gives false.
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
