#include "nodelist_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "crc16.h"

namespace {

const char *const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char *const kMonths[] = {"January", "February", "March",     "April",
                               "May",     "June",     "July",      "August",
                               "September", "October", "November", "December"};

// Tells whether year has a February 29.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Day of the week of a Gregorian date, 0 for Sunday.
int weekday(int year, int month, int mday) {
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + mday) % 7;
}

// Turns a day of the year (1 = January 1) into month and day of the month;
// days past the year's end stay in December, as a test may ask for them.
void month_and_day(int day, int year, int *month, int *mday) {
  int lengths[] = {31, is_leap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int left = std::max(day, 1);
  int m = 0;
  while (m < 11 && left > lengths[m]) left -= lengths[m++];
  *month = m + 1;
  *mday = left;
}

// Collects edit operations and writes them as merged commands: pending
// deletions and additions of one changed stretch go out, "D" first, when
// an unchanged line follows or the script ends.
struct ScriptWriter {
  std::string out;
  long copy = 0;
  long dropped = 0;
  std::vector<std::string> added;

  // Writes one command line.
  void command(char letter, long count) {
    out += letter;
    out += std::to_string(count);
    out += "\r\n";
  }
  // Writes the pending change: its deletions, then its additions.
  void flush_change() {
    if (dropped > 0) command('D', dropped);
    if (!added.empty()) {
      command('A', static_cast<long>(added.size()));
      for (const std::string &line : added) out += line;
    }
    dropped = 0;
    added.clear();
  }
  // Writes the pending run of copied lines.
  void flush_copy() {
    if (copy > 0) command('C', copy);
    copy = 0;
  }
  // One unchanged line.
  void keep() {
    flush_change();
    copy++;
  }
  // One line of the old list left out.
  void drop() {
    flush_copy();
    dropped++;
  }
  // One line of the new list added.
  void add(const std::string &line) {
    flush_copy();
    added.push_back(line);
  }
  // Writes whatever is pending at the end of the script.
  void finish() {
    flush_copy();
    flush_change();
  }
};

// The largest middle stretch, in old lines times new lines, that is matched
// line by line; a larger one is replaced whole.
constexpr size_t kMaxMatchCells = size_t{1} << 22;

// Writes the edit of a[lo_a, hi_a) into b[lo_b, hi_b) by their longest
// common subsequence.
void edit_middle(const std::vector<std::string> &a, size_t lo_a, size_t hi_a,
                 const std::vector<std::string> &b, size_t lo_b, size_t hi_b,
                 ScriptWriter *w) {
  size_t n = hi_a - lo_a;
  size_t m = hi_b - lo_b;
  if (n * m > kMaxMatchCells) {
    for (size_t i = lo_a; i < hi_a; ++i) w->drop();
    for (size_t j = lo_b; j < hi_b; ++j) w->add(b[j]);
    return;
  }
  // common[i * (m + 1) + j]: length of the common subsequence of a's middle
  // from i on and b's middle from j on.
  std::vector<unsigned> common((n + 1) * (m + 1), 0);
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      common[i * (m + 1) + j] =
          a[lo_a + i] == b[lo_b + j]
              ? common[(i + 1) * (m + 1) + j + 1] + 1
              : std::max(common[(i + 1) * (m + 1) + j], common[i * (m + 1) + j + 1]);
    }
  }
  size_t i = 0;
  size_t j = 0;
  while (i < n && j < m) {
    if (a[lo_a + i] == b[lo_b + j]) {
      w->keep();
      ++i;
      ++j;
    } else if (common[(i + 1) * (m + 1) + j] >= common[i * (m + 1) + j + 1]) {
      w->drop();
      ++i;
    } else {
      w->add(b[lo_b + j]);
      ++j;
    }
  }
  for (; i < n; ++i) w->drop();
  for (; j < m; ++j) w->add(b[lo_b + j]);
}

}  // namespace

// The CRC-16 of text, fed in pieces that updcrc can count.
uint16_t crc_of(const std::string &text) {
  uint16_t crc = 0;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data());
  size_t left = text.size();
  while (left > 0) {
    uint16_t chunk = static_cast<uint16_t>(std::min<size_t>(left, 0xFFFF));
    crc = updcrc(crc, p, chunk);
    p += chunk;
    left -= chunk;
  }
  return crc;
}

// The CRC of everything after the first LF.
uint16_t crc_after_first_line(const std::string &list) {
  size_t lf = list.find('\n');
  return lf == std::string::npos ? 0 : crc_of(list.substr(lf + 1));
}

// The header line of a list of that day, year and CRC.
// Drops the CRs.
std::string lf_only(const std::string &text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// Five digits with leading zeros.
std::string crc_digits(uint16_t crc) {
  char text[8];
  std::snprintf(text, sizeof text, "%05u", static_cast<unsigned>(crc));
  return text;
}

std::string nodelist_header(int day, int year, uint16_t crc) {
  int month = 0;
  int mday = 0;
  month_and_day(day, year, &month, &mday);
  char line[160];
  std::snprintf(line, sizeof line,
                ";A Testnet Nodelist for %s, %s %d, %d -- Day number %03d : %u\r\n",
                kWeekdays[weekday(year, month, mday)], kMonths[month - 1], mday, year,
                day, static_cast<unsigned>(crc));
  return line;
}

// The lines, each ended by CR LF.
std::string crlf_lines(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// A list whose header carries the CRC of its lines.
std::string make_nodelist(int day, int year, const std::vector<std::string> &lines) {
  std::string body = crlf_lines(lines);
  return nodelist_header(day, year, crc_of(body)) + body;
}

// The lines of text with their own line ends.
std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The nodediff from old_list to new_list: common ends are copied, the middle
// is matched line by line.
std::string make_nodediff(const std::string &old_list, const std::string &new_list) {
  std::vector<std::string> a = split_lines(old_list);
  std::vector<std::string> b = split_lines(new_list);
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;

  ScriptWriter w;
  for (size_t i = 0; i < prefix; ++i) w.keep();
  edit_middle(a, prefix, a.size() - suffix, b, prefix, b.size() - suffix, &w);
  for (size_t i = 0; i < suffix; ++i) w.keep();
  w.finish();
  std::string first = a.empty() ? std::string() : a[0];
  return first + w.out;
}

// Walks the commands with one position in each file.
bool apply_nodediff(const std::string &old_list, const std::string &diff, std::string *made) {
  std::vector<std::string> old_lines = split_lines(old_list);
  std::vector<std::string> script = split_lines(diff);
  made->clear();
  if (script.empty() || old_lines.empty() || script[0] != old_lines[0]) return false;
  size_t from = 0;
  for (size_t at = 1; at < script.size() && script[at][0] != '\x1a';) {
    const std::string &command = script[at++];
    char letter = command[0];
    char *end = nullptr;
    long count = std::strtol(command.c_str() + 1, &end, 10);
    if (end == command.c_str() + 1 || count < 0) return false;
    size_t n = static_cast<size_t>(count);
    if (letter == 'A') {
      if (at + n > script.size()) return false;
      for (size_t i = 0; i < n; ++i) *made += script[at++];
    } else if (letter == 'C' || letter == 'D') {
      if (from + n > old_lines.size()) return false;
      for (size_t i = 0; i < n; ++i, ++from)
        if (letter == 'C') *made += old_lines[from];
    } else {
      return false;
    }
  }
  return true;
}
