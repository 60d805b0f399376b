// The files of a week: telling node lists from nodediffs by their first
// two lines, and ordering the dates that each carries in its first line.
#pragma once

#include <cstdint>

#include "config_info.h"

// Where a file stands in time: the date of its first line (a list's own
// header line, or, for a nodediff, that of the list it was made for), and
// the number its extension carries.
struct ListDate {
  bool dated;         // the first line gave a day number and a year
  int16_t year;
  int16_t day;
  int16_t ext_value;  // the extension read as a number; none or no digits: 0
};

// Orders two dates: dated before undated is older; dated ones by year,
// then day; undated ones by extension value. <0, 0 or >0 as a is older,
// as old as, or newer than b.
int compare_dates(const ListDate &a, const ListDate &b);

// What a file of a list's or a nodediff's base name is.
enum WeekFileKind {
  kWeekList = 0,  // a node list, or a file of no known kind (an archive)
  kWeekDiff = 1,  // a nodediff: its second line is an edit command and a number
};

struct WeekFile {
  char path[kTextSize];
  WeekFileKind kind;
  ListDate date;
  bool readable;  // it could be opened; one that could not is undated
};

// Tells whether a line is an edit command: "A", "C" or "D", then, after
// blanks and one sign, a digit. No line of a node list looks so.
bool is_edit_command(const char *line);

// Reads the number that a name carries as its extension (the text after
// its last dot); an extension without leading digits, or none, is 0.
int16_t extension_value(const char *path);

// The name under which a new list that failed its check is kept, in the
// temp directory.
constexpr const char kKeptOutputName[] = "nodelist.tmp";
