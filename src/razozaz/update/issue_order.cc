/*
 * Turns clock seconds and days of the year into calendar dates, and ranks the issues of a list by
 * date, then by arrival. iso_time builds on date_of_clock and iso_date. The issue tests ask
 * compare_dates first and turn to compare_arrivals only when the dates tie. No state is kept, and
 * IssueKey's pointers are followed unchecked, so they must be set and alive.
 */
#include "issue_order.h"

#include "text.h"

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

long long day_count(int year, int day) {
  long long y = year - 1;
  // The quotients count the leap days of the years before this one; day already holds its own.
  return y * 365 + y / 4 - y / 100 + y / 400 + day;
}

ListDate date_of_clock(long long seconds) {
  long long days = seconds / 86400;
  int year = 1970;
  for (;;) {
    int length = is_leap_year(year) ? 366 : 365;
    if (days < length) break;
    days -= length;
    ++year;
  }
  // days counts from 0 here, so 86400 seconds leave 1, which is day 2.
  return ListDate{true, static_cast<int16_t>(year), static_cast<int16_t>(days + 1), 0};
}

// The year's length decides whether the day passes into the next one; a
// day before the first goes back into the year before.
void add_days(int16_t *year, int16_t *day, int change) {
  int moved = *day + change;
  int y = *year;
  int length = is_leap_year(y) ? 366 : 365;
  if (moved > length) {
    moved -= length;
    ++y;
  } else if (moved < 1) {
    --y;
    // y is already the year before: day 4 of 1996 less 7 is -3, plus 365 gives day 362 of 1995.
    moved += is_leap_year(y) ? 366 : 365;
  }
  *year = static_cast<int16_t>(y);
  *day = static_cast<int16_t>(moved);
}

// The months' lengths are walked through; February takes the leap day.
bool iso_date(int year, int day, char *out, size_t size) {
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Past this check the month walk always breaks before index 12.
  if (day < 1 || day > (is_leap_year(year) ? 366 : 365)) return false;
  int month = 0;
  int rest = day;
  for (; month < 12; ++month) {
    int length = kMonthDays[month] + (month == 1 && is_leap_year(year) ? 1 : 0);
    if (rest <= length) break;
    rest -= length;
  }
  return format_text(out, size, "%04d-%02d-%02d", year, month + 1, rest);
}

bool iso_time(long long seconds, char *out, size_t size) {
  // Division truncates toward zero, so -1 would otherwise pass as day 1 of 1970.
  if (seconds < 0) return false;
  ListDate date = date_of_clock(seconds);
  char day[16];
  long long in_day = seconds % 86400;
  return iso_date(date.year, date.day, day, sizeof day) &&
         format_text(out, size, "%sT%02lld:%02lld:%02lldZ", day, in_day / 3600, in_day / 60 % 60,
                     in_day % 60);
}

int compare_arrivals(const ArrivalOrder &a, const ArrivalOrder &b) {
  if (a.run != b.run) return a.run < b.run ? -1 : 1;
  if (a.time != b.time) return a.time < b.time ? -1 : 1;
  return 0;
}

// Two copies of one issue carry one header line, whose CRC covers the rest.
bool same_issue(const IssueKey &a, const IssueKey &b) {
  // An unknown size matches both 900 and 910, so sameness does not carry over from pair to pair.
  return *a.first_line == *b.first_line && (a.size < 0 || b.size < 0 || a.size == b.size);
}

bool later_issue(const IssueKey &a, const IssueKey &b) {
  int c = compare_dates(*a.date, *b.date);
  if (c != 0) return c > 0;
  return compare_arrivals(a.arrived, b.arrived) > 0;
}

bool may_follow(const IssueKey &list, const IssueKey &installed) {
  int c = compare_dates(*list.date, *installed.date);
  // Another issue with an equal arrival neither follows nor is superseded.
  return c > 0 || (c == 0 && !same_issue(list, installed) &&
                   compare_arrivals(list.arrived, installed.arrived) > 0);
}

bool superseded(const IssueKey &list, const IssueKey &installed) {
  int c = compare_dates(*list.date, *installed.date);
  return c < 0 || (c == 0 && !same_issue(list, installed) &&
                   compare_arrivals(list.arrived, installed.arrived) < 0);
}
