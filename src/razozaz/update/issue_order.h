// The order of the issues of a network's list, and the calendar their
// dates are counted in: when an issue arrived, which of two is the later,
// which may follow the one installed and which are out of date beside it.
// No decision compares the times that different clocks wrote: an issue's
// place in time is the run that first saw it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "week_file.h"

// Tells whether year is a leap year of the Gregorian calendar.
bool is_leap_year(int year);

// The days from a fixed origin to day of year, for differences of dates.
long long day_count(int year, int day);

// The year and day of the year (universal time) of a clock's seconds
// since 1970.
ListDate date_of_clock(long long seconds);

// Moves year and day change days on (at most a year's length either
// way), across a year end in either direction.
void add_days(int16_t *year, int16_t *day, int change);

// Writes day of year as the calendar date "YYYY-MM-DD" into out (11
// bytes suffice); false when day is no day of that year or it does not fit.
bool iso_date(int year, int day, char *out, size_t size);

// Writes a clock's seconds since 1970 as the universal time
// "YYYY-MM-DDTHH:MM:SSZ" into out (21 bytes suffice); false when the
// seconds are before 1970 or it does not fit.
bool iso_time(long long seconds, char *out, size_t size);

// When something arrived: the run that first saw it and, within that run,
// the time of the incoming file it came in (an archive's members take the
// archive's time).
struct ArrivalOrder {
  long long run;
  long long time;
};

// Orders two arrivals: <0, 0 or >0 as a came before, with, or after b.
int compare_arrivals(const ArrivalOrder &a, const ArrivalOrder &b);

// One issue of a list as the order sees it: its date, its first line
// (which carries the CRC of its body), its size (-1: unknown) and when it
// arrived.
struct IssueKey {
  const ListDate *date;
  const std::string *first_line;
  long long size;
  ArrivalOrder arrived;
};

// Tells whether a and b are one issue: the same first line and, where both
// are known, the same size.
bool same_issue(const IssueKey &a, const IssueKey &b);

// Tells whether a is a later issue than b: a newer date, or of one date
// the one that arrived last (a network's re-issue arrives later).
bool later_issue(const IssueKey &a, const IssueKey &b);

// Tells whether the list may take the place of the installed one: it is
// newer, or of its date another issue that arrived later (a re-issue).
bool may_follow(const IssueKey &list, const IssueKey &installed);

// Tells whether the list is out of date beside the installed one: an
// older date, or of its date another issue that arrived before it.
bool superseded(const IssueKey &list, const IssueKey &installed);
