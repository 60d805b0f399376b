#include "line_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <random>
#include <string>
#include <vector>

namespace {

// The length of a longest common subsequence, by the table of prefixes.
size_t lcs_length(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
  std::vector<std::vector<size_t>> t(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j)
      t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
  return t[a.size()][b.size()];
}

// What the runs make of old_lines, taking added lines from new_lines.
std::vector<uint32_t> apply_runs(const std::vector<EditRun> &runs, const std::vector<uint32_t> &a,
                                 const std::vector<uint32_t> &b) {
  std::vector<uint32_t> out;
  size_t x = 0, y = 0;
  for (const EditRun &r : runs) {
    for (uint32_t i = 0; i < r.count; ++i) {
      if (r.kind == kEditCopy) out.push_back(a.at(x++)), ++y;
      if (r.kind == kEditDelete) ++x;
      if (r.kind == kEditAdd) out.push_back(b.at(y++));
    }
  }
  EXPECT_EQ(a.size(), x);
  return out;
}

// The fewest commands of a script that edits the fewest lines: a table
// over prefixes of (lines edited, commands), where the deletions and
// additions between two copies make one command each.
std::pair<size_t, size_t> fewest(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
  using Cost = std::pair<size_t, size_t>;
  const Cost kNone = {SIZE_MAX / 2, SIZE_MAX / 2};
  // state: 0 at the start, 1 deleting, 2 adding, 3 both since the last
  // copy, 4 copying.
  size_t n = a.size(), m = b.size();
  std::vector<Cost> t((n + 1) * (m + 1) * 5, kNone);
  auto at = [&](size_t i, size_t j, int st) -> Cost & {
    return t[((i * (m + 1)) + j) * 5 + static_cast<size_t>(st)];
  };
  at(0, 0, 0) = {0, 0};
  for (size_t i = 0; i <= n; ++i)
    for (size_t j = 0; j <= m; ++j)
      for (int st = 0; st < 5; ++st) {
        Cost c = at(i, j, st);
        if (c == kNone) continue;
        auto relax = [&](size_t i2, size_t j2, int st2, Cost add) {
          Cost next{c.first + add.first, c.second + add.second};
          if (next < at(i2, j2, st2)) at(i2, j2, st2) = next;
        };
        int gap = st == 4 ? 0 : st;
        if (i < n && j < m && a[i] == b[j]) relax(i + 1, j + 1, 4, {0, st == 4 ? 0 : 1});
        if (i < n) relax(i + 1, j, gap | 1, {1, (gap & 1) ? 0 : 1});
        if (j < m) relax(i, j + 1, gap | 2, {1, (gap & 2) ? 0 : 1});
      }
  Cost best = kNone;
  for (int st = 0; st < 5; ++st) best = std::min(best, at(n, m, st));
  return best;
}

// The commands of runs: one each.
size_t commands_of(const std::vector<EditRun> &runs) { return runs.size(); }

// Random sequences over small alphabets, so that lines repeat often: the
// script gives the new sequence and edits exactly the lines outside a
// longest common subsequence.
TEST(LineDiff, RandomSequencesGetAMinimalScript) {
  std::mt19937 random(29);
  int fewest_commands = 0;
  for (int round = 0; round < 400; ++round) {
    uint32_t alphabet = 1 + random() % 6;
    std::vector<uint32_t> a(random() % 40), b;
    for (uint32_t &c : a) c = random() % alphabet;
    b = a;
    for (int edits = static_cast<int>(random() % 8); edits > 0; --edits) {
      size_t at = b.empty() ? 0 : random() % (b.size() + 1);
      if (random() % 2 == 0 || b.empty() || at == b.size())
        b.insert(b.begin() + static_cast<long>(at), random() % alphabet);
      else
        b.erase(b.begin() + static_cast<long>(at));
    }
    std::vector<EditRun> runs = diff_lines(a, b, alphabet);
    ASSERT_EQ(b, apply_runs(runs, a, b)) << "round " << round;
    EXPECT_EQ(a.size() + b.size() - 2 * lcs_length(a, b), edited_lines(runs)) << "round " << round;
    std::pair<size_t, size_t> least = fewest(a, b);
    EXPECT_LE(least.second, commands_of(runs));
    if (least.second == commands_of(runs)) ++fewest_commands;
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_NE(runs[i - 1].kind, runs[i].kind);
  }
  // The runs are moved only across equal lines, within the common
  // subsequence found; where the fewest commands need another one (a
  // deletion and an addition that could swap places), one or two more are
  // written. Measured: 389 of these 400 have the fewest.
  EXPECT_GE(fewest_commands, 385);
}

// A run of edits between equal lines slides to join the next, so the same
// edits take fewer commands: deleting one of three equal lines and one
// after them is one "D 2", not two commands around a copy.
TEST(LineDiff, EditsThatCanTouchAreOneRun) {
  std::vector<uint32_t> a = {0, 1, 1, 1, 2, 3};
  std::vector<uint32_t> b = {0, 1, 1, 3};
  std::vector<EditRun> runs = diff_lines(a, b, 4);
  ASSERT_EQ(3u, runs.size());
  EXPECT_EQ(kEditCopy, runs[0].kind);
  EXPECT_EQ(3u, runs[0].count);
  EXPECT_EQ(kEditDelete, runs[1].kind);
  EXPECT_EQ(2u, runs[1].count);
}

// A deletion among equal lines moves to where it has company: to the
// start of the list, where no copy stands before it, or beside the
// addition of the other side, so that both are one change.
TEST(LineDiff, ARunMovesWhereItCostsTheFewestCommands) {
  struct Case {
    std::vector<uint32_t> a, b;
    std::vector<EditKind> kinds;
  } cases[] = {
      {{1, 2, 1, 2, 3}, {1, 2, 3}, {kEditDelete, kEditCopy}},
      {{7, 1, 1, 8}, {7, 9, 1, 8}, {kEditCopy, kEditDelete, kEditAdd, kEditCopy}},
      {{7, 1, 1}, {7, 1, 1, 1}, {kEditCopy, kEditAdd}},
  };
  for (const Case &c : cases) {
    std::vector<EditRun> runs = diff_lines(c.a, c.b, 10);
    std::vector<EditKind> kinds;
    for (const EditRun &r : runs) kinds.push_back(r.kind);
    EXPECT_EQ(c.kinds, kinds) << ::testing::PrintToString(c.a) << " " << ::testing::PrintToString(c.b);
    EXPECT_EQ(c.b, apply_runs(runs, c.a, c.b));
  }
}

// The runs as the script's commands show them: "D6 C2 A1".
std::string script_of(const std::vector<EditRun> &runs) {
  std::string text;
  for (const EditRun &r : runs)
    text += std::string(text.empty() ? "" : " ") + "CDA"[r.kind] + std::to_string(r.count);
  return text;
}

// lines, then count lines of class, then more.
std::vector<uint32_t> with_run(std::vector<uint32_t> lines, size_t count, uint32_t cls,
                               const std::vector<uint32_t> &more = {}) {
  lines.insert(lines.end(), count, cls);
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Each shortcut keeps the fewest lines edited: runs move only where they
// join others; a short pair is diffed exactly, though its lines unique on
// both sides, taken as fixed points, would cut the common middle away;
// and a line that one side repeats is no fixed point, though the other
// side has it once.
TEST(LineDiff, TheShortcutsKeepTheFewestEdits) {
  struct Case {
    const char *what;
    std::vector<uint32_t> old_lines, new_lines;
    uint64_t edited;
    const char *script;  // null: any script of that many edits
  } cases[] = {
      {"runs joined", {2, 1, 0, 0, 0, 0, 1, 0}, {1, 0, 2}, 7, "D6 C2 A1"},
      {"short pair diffed exactly", with_run({0}, 1500, 2, {1}), with_run({1}, 1500, 2, {0}), 4,
       nullptr},
      {"a line repeated on one side",
       with_run({0, 1}, 100000, 2),
       with_run({0, 1}, 100000, 2, {1}),
       1,
       "C100002 A1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<EditRun> runs = diff_lines(c.old_lines, c.new_lines, 3);
    EXPECT_EQ(c.new_lines, apply_runs(runs, c.old_lines, c.new_lines));
    EXPECT_EQ(c.edited, edited_lines(runs));
    if (c.script != nullptr) {
      EXPECT_EQ(c.script, script_of(runs));
    }
  }
}

// Past the size diffed exactly, lines unique on both sides cut the work;
// a list of unique lines with scattered changes still gets the minimum.
TEST(LineDiff, LongListsOfUniqueLinesStayMinimal) {
  std::vector<uint32_t> a(300000), b;
  for (uint32_t i = 0; i < a.size(); ++i) a[i] = i;
  uint32_t next = static_cast<uint32_t>(a.size());
  size_t edits = 0;
  for (uint32_t i = 0; i < a.size(); ++i) {
    if (i % 1000 == 7) {  // changed
      b.push_back(next++);
      edits += 2;
    } else if (i % 1000 == 500) {  // deleted
      ++edits;
    } else {
      b.push_back(a[i]);
    }
    if (i % 1000 == 900) b.push_back(next++), ++edits;  // added
  }
  std::vector<EditRun> runs = diff_lines(a, b, next);
  EXPECT_EQ(b, apply_runs(runs, a, b));
  EXPECT_EQ(edits, edited_lines(runs));
}

}  // namespace
