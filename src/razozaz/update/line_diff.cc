#include "line_diff.h"

#include <algorithm>
#include <climits>

// The difference is a longest common subsequence found in three steps:
//   1. Lines that occur in only one of the two sequences are edits in every
//      script, so they are set aside first; what is left is usually far
//      shorter than the lists, and no common subsequence is lost.
//   2. When what is left is long, lines that occur exactly once in each
//      sequence are matched in the longest order both keep, and those
//      matches cut it into short stretches. Node list lines are nearly all
//      unique, so the cuts cost nothing of the minimum in practice, and
//      they keep the work near linear where 3% of 4 million lines change.
//   3. Each stretch gets the exact O(ND) difference (the linear-space
//      divide and conquer over furthest-reaching paths), whose time grows
//      with the stretch's length times its number of edits.
namespace {

// Below this many lines left after step 1, the whole is diffed exactly.
constexpr size_t kExactLines = 200000;

// The sequences being compared, as seen through the lines kept in step 1.
struct Sides {
  const uint32_t *a;  // classes of the old lines kept
  const uint32_t *b;  // classes of the new lines kept
  uint8_t *match_a;   // 1 for each kept old line that is matched
  uint8_t *match_b;
  std::vector<int> fd;  // forward furthest x per diagonal of a stretch
  std::vector<int> bd;  // backward furthest x per diagonal
};

// Marks a[x..x+n) matched with b[y..y+n).
void mark_run(Sides *s, int x, int y, int n) {
  for (int i = 0; i < n; ++i) {
    s->match_a[x + i] = 1;
    s->match_b[y + i] = 1;
  }
}

// Finds a point (*xmid, *ymid) on a shortest edit path of a[xoff..xlim)
// and b[yoff..ylim), neither empty, whose ends differ: the place where
// the forward and backward searches first overlap.
void split_point(Sides *s, int xoff, int xlim, int yoff, int ylim, int *xmid, int *ymid) {
  const uint32_t *a = s->a;
  const uint32_t *b = s->b;
  // The diagonals of the stretch run from xoff - ylim - 1 to xlim - yoff + 1.
  size_t needed = static_cast<size_t>(xlim - xoff) + static_cast<size_t>(ylim - yoff) + 3;
  if (s->fd.size() < needed) {
    s->fd.resize(needed);
    s->bd.resize(needed);
  }
  int *fd = s->fd.data() + (ylim - xoff + 1);
  int *bd = s->bd.data() + (ylim - xoff + 1);
  const int dmin = xoff - ylim;
  const int dmax = xlim - yoff;
  const int fmid = xoff - yoff;
  const int bmid = xlim - ylim;
  const bool odd = ((fmid - bmid) & 1) != 0;
  int fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
  fd[fmid] = xoff;
  bd[bmid] = xlim;
  for (;;) {
    if (fmin > dmin) fd[--fmin - 1] = -1; else ++fmin;
    if (fmax < dmax) fd[++fmax + 1] = -1; else --fmax;
    for (int d = fmax; d >= fmin; d -= 2) {
      int tlo = fd[d - 1], thi = fd[d + 1];
      int x = tlo >= thi ? tlo + 1 : thi;
      int y = x - d;
      while (x < xlim && y < ylim && a[x] == b[y]) ++x, ++y;
      fd[d] = x;
      if (odd && bmin <= d && d <= bmax && bd[d] <= x) {
        *xmid = x;
        *ymid = y;
        return;
      }
    }
    if (bmin > dmin) bd[--bmin - 1] = INT_MAX; else ++bmin;
    if (bmax < dmax) bd[++bmax + 1] = INT_MAX; else --bmax;
    for (int d = bmax; d >= bmin; d -= 2) {
      int tlo = bd[d - 1], thi = bd[d + 1];
      int x = tlo < thi ? tlo : thi - 1;
      int y = x - d;
      while (x > xoff && y > yoff && a[x - 1] == b[y - 1]) --x, --y;
      bd[d] = x;
      if (!odd && fmin <= d && d <= fmax && x <= fd[d]) {
        *xmid = x;
        *ymid = y;
        return;
      }
    }
  }
}

// Marks the lines of a longest common subsequence of a[xoff..xlim) and
// b[yoff..ylim).
void compare_stretch(Sides *s, int xoff, int xlim, int yoff, int ylim) {
  while (xoff < xlim && yoff < ylim && s->a[xoff] == s->b[yoff]) {
    mark_run(s, xoff++, yoff++, 1);
  }
  while (xlim > xoff && ylim > yoff && s->a[xlim - 1] == s->b[ylim - 1]) {
    mark_run(s, --xlim, --ylim, 1);
  }
  if (xoff == xlim || yoff == ylim) return;
  int xmid = 0, ymid = 0;
  split_point(s, xoff, xlim, yoff, ylim, &xmid, &ymid);
  compare_stretch(s, xoff, xmid, yoff, ymid);
  compare_stretch(s, xmid, xlim, ymid, ylim);
}

// The positions in b of the kept lines that occur once in each sequence,
// in the longest order that a and b share, as pairs (x, y).
std::vector<std::pair<int, int>> unique_anchors(const std::vector<uint32_t> &a,
                                                const std::vector<uint32_t> &b,
                                                uint32_t classes) {
  // How often each class occurs on each side: 0, 1, or 2 for more.
  std::vector<uint8_t> count_a(classes, 0), count_b(classes, 0);
  std::vector<int> where_b(classes, -1);
  for (uint32_t c : a) count_a[c] = static_cast<uint8_t>(count_a[c] < 2 ? count_a[c] + 1 : 2);
  for (size_t y = 0; y < b.size(); ++y) {
    count_b[b[y]] = static_cast<uint8_t>(count_b[b[y]] < 2 ? count_b[b[y]] + 1 : 2);
    where_b[b[y]] = static_cast<int>(y);
  }
  std::vector<std::pair<int, int>> pairs;
  for (size_t x = 0; x < a.size(); ++x) {
    uint32_t c = a[x];
    if (count_a[c] == 1 && count_b[c] == 1) pairs.emplace_back(static_cast<int>(x), where_b[c]);
  }
  std::vector<uint8_t>().swap(count_a);
  std::vector<uint8_t>().swap(count_b);
  std::vector<int>().swap(where_b);
  // Longest increasing run of y over pairs ordered by x (patience sorting).
  std::vector<int> tails;        // index into pairs of the last of each length
  std::vector<int> previous(pairs.size(), -1);
  for (size_t i = 0; i < pairs.size(); ++i) {
    int y = pairs[i].second;
    auto at = std::lower_bound(tails.begin(), tails.end(), y,
                               [&](int t, int value) { return pairs[static_cast<size_t>(t)].second < value; });
    if (at != tails.begin()) previous[i] = *(at - 1);
    if (at == tails.end()) tails.push_back(static_cast<int>(i));
    else *at = static_cast<int>(i);
  }
  std::vector<std::pair<int, int>> chain;
  for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[static_cast<size_t>(i)]) {
    chain.push_back(pairs[static_cast<size_t>(i)]);
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// Marks a longest common subsequence of the kept lines a and b.
void match_kept(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, uint32_t classes,
                std::vector<uint8_t> *match_a, std::vector<uint8_t> *match_b) {
  Sides s{a.data(), b.data(), match_a->data(), match_b->data(), {}, {}};
  int n = static_cast<int>(a.size());
  int m = static_cast<int>(b.size());
  if (a.size() + b.size() <= kExactLines) {
    compare_stretch(&s, 0, n, 0, m);
    return;
  }
  int x = 0, y = 0;
  for (const auto &anchor : unique_anchors(a, b, classes)) {
    compare_stretch(&s, x, anchor.first, y, anchor.second);
    mark_run(&s, anchor.first, anchor.second, 1);
    x = anchor.first + 1;
    y = anchor.second + 1;
  }
  compare_stretch(&s, x, n, y, m);
}

// Moves each run of unmatched lines as far up as equal lines let it, then
// as far down, so that runs that can touch merge into one: the script has
// the same edits in fewer commands. A run [start, end) slides down by one
// when the line after it equals its first line, and up by one when the
// line before it equals its last.
void merge_runs(const std::vector<uint32_t> &lines, std::vector<uint8_t> *matched) {
  std::vector<uint8_t> &m = *matched;
  size_t n = lines.size();
  size_t i = 0;
  while (i < n) {
    if (m[i]) {
      ++i;
      continue;
    }
    size_t start = i, end = i;
    while (end < n && !m[end]) ++end;
    for (;;) {
      size_t was = end - start;
      while (start > 0 && m[start - 1] && lines[start - 1] == lines[end - 1]) {
        m[--start] = 0;
        m[--end] = 1;
        while (start > 0 && !m[start - 1]) --start;
      }
      while (end < n && m[end] && lines[start] == lines[end]) {
        m[start++] = 1;
        m[end++] = 0;
        while (end < n && !m[end]) ++end;
      }
      if (end - start == was) break;
    }
    i = end;
  }
}

// The positions of the matched lines, in order, with -1 before the first
// and the number of lines after the last: the k-th matched line of one
// side goes with the k-th of the other.
std::vector<long> matched_positions(const std::vector<uint8_t> &matched) {
  std::vector<long> at;
  at.push_back(-1);
  for (size_t i = 0; i < matched.size(); ++i)
    if (matched[i]) at.push_back(static_cast<long>(i));
  at.push_back(static_cast<long>(matched.size()));
  return at;
}

// Moves each run of unmatched lines, within the places equal lines let it
// take (merge_runs left it at the lowest), to where it costs the fewest
// commands: where the other side has edits between the same two matched
// lines, so that both are one change; else at the start or the end of the
// list, where no copy stands before or after it. other holds the other
// side's matched positions.
void place_runs(const std::vector<uint32_t> &lines, std::vector<uint8_t> *matched,
                const std::vector<long> &other) {
  std::vector<uint8_t> &m = *matched;
  size_t n = lines.size();
  size_t rank = 0;  // matched lines before i
  size_t i = 0;
  while (i < n) {
    if (m[i]) {
      ++rank;
      ++i;
      continue;
    }
    size_t start = i, end = i;
    while (end < n && !m[end]) ++end;
    size_t up = 0;  // how far the run may move up
    while (up < start && m[start - up - 1] && lines[start - up - 1] == lines[end - up - 1]) ++up;
    size_t best = 0;
    int best_score = -1;
    for (size_t k = 0; k <= up; ++k) {
      // Between the matched lines rank - k and rank - k + 1 (1-based) of
      // the other side.
      size_t r = rank - k;
      int score = other[r + 1] - other[r] > 1 ? 2 : (start - k == 0 || end - k == n ? 1 : 0);
      if (score > best_score) best_score = score, best = k;
    }
    for (size_t k = 0; k < best; ++k) {
      m[start - k - 1] = 0;
      m[end - k - 1] = 1;
    }
    // The run moved over as many matched lines as it left behind it.
    i = end;
  }
}

// Appends count lines of kind to runs, joining a run of the same kind.
void add_run(std::vector<EditRun> *runs, EditKind kind, uint32_t count) {
  if (count == 0) return;
  if (!runs->empty() && runs->back().kind == kind) {
    runs->back().count += count;
    return;
  }
  runs->push_back({kind, count});
}

}  // namespace

std::vector<EditRun> diff_lines(const std::vector<uint32_t> &old_lines,
                                const std::vector<uint32_t> &new_lines, uint32_t classes) {
  // Step 1: keep only the lines whose class occurs on both sides.
  std::vector<uint8_t> on_old(classes, 0), on_new(classes, 0);
  for (uint32_t c : old_lines) on_old[c] = 1;
  for (uint32_t c : new_lines) on_new[c] = 1;
  std::vector<uint32_t> kept_a, kept_b;
  std::vector<uint32_t> index_a, index_b;
  for (size_t i = 0; i < old_lines.size(); ++i) {
    if (!on_new[old_lines[i]]) continue;
    kept_a.push_back(old_lines[i]);
    index_a.push_back(static_cast<uint32_t>(i));
  }
  for (size_t i = 0; i < new_lines.size(); ++i) {
    if (!on_old[new_lines[i]]) continue;
    kept_b.push_back(new_lines[i]);
    index_b.push_back(static_cast<uint32_t>(i));
  }
  std::vector<uint8_t>().swap(on_old);
  std::vector<uint8_t>().swap(on_new);

  std::vector<uint8_t> kept_match_a(kept_a.size(), 0), kept_match_b(kept_b.size(), 0);
  match_kept(kept_a, kept_b, classes, &kept_match_a, &kept_match_b);
  std::vector<uint32_t>().swap(kept_a);
  std::vector<uint32_t>().swap(kept_b);
  std::vector<uint8_t> match_a(old_lines.size(), 0), match_b(new_lines.size(), 0);
  for (size_t i = 0; i < index_a.size(); ++i) match_a[index_a[i]] = kept_match_a[i];
  for (size_t i = 0; i < index_b.size(); ++i) match_b[index_b[i]] = kept_match_b[i];
  merge_runs(old_lines, &match_a);
  merge_runs(new_lines, &match_b);
  place_runs(old_lines, &match_a, matched_positions(match_b));
  place_runs(new_lines, &match_b, matched_positions(match_a));

  std::vector<EditRun> runs;
  size_t x = 0, y = 0;
  while (x < old_lines.size() || y < new_lines.size()) {
    uint32_t deleted = 0, added = 0, copied = 0;
    while (x < old_lines.size() && !match_a[x]) ++x, ++deleted;
    while (y < new_lines.size() && !match_b[y]) ++y, ++added;
    while (x < old_lines.size() && y < new_lines.size() && match_a[x] && match_b[y]) {
      ++x, ++y, ++copied;
    }
    add_run(&runs, kEditDelete, deleted);
    add_run(&runs, kEditAdd, added);
    add_run(&runs, kEditCopy, copied);
  }
  return runs;
}

uint64_t edited_lines(const std::vector<EditRun> &runs) {
  uint64_t n = 0;
  for (const EditRun &r : runs) {
    if (r.kind != kEditCopy) n += r.count;
  }
  return n;
}
