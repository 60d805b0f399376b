// The files of a week: telling node lists from nodediffs by their first
// two lines, and reading the date that each carries in its first line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Reads the kind and date of the file at path into *file; false when the
// file cannot be opened (file->readable is then false, the file undated)
// or its path does not fit.
bool read_week_file(const char *path, WeekFile *file);

// Collects the files dir + base + ".*" of the given kind into *files, in
// the order of their names; a file that cannot be opened counts as of
// either kind, so that using it says what is wrong. The output that a
// failed check left as "nodelist.tmp" is never taken for a list. False,
// with *files empty, when the pattern does not fit a path.
bool find_week_files(const char *dir, const char *base, WeekFileKind kind,
                     std::vector<WeekFile> *files);

// Reads the first line of the file at path, whole and with its LF, into
// line (kFirstLineBuffer bytes) and its length into *length; false when
// the file cannot be opened or has no first line within the bound.
bool read_first_line_of(const char *path, char *line, size_t *length);

// Tells whether the first line of the file at path is line, of length
// bytes, byte for byte.
bool first_line_is(const char *path, const char *line, size_t length);

// Tells whether diff was made for the list whose date is date and whose
// first line is first_line, of length bytes: it carries that date and,
// as its own first line, that line.
bool made_for(const WeekFile &diff, const ListDate &date, const char *first_line,
              size_t length);

// The name under which a new list that failed its check is kept, in the
// temp directory.
constexpr const char kKeptOutputName[] = "nodelist.tmp";
