// Day-numbered names of lists and nodediffs, and the day arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "config_info.h"

// Reads the day number and year from the nodelist header line of the list
// at NLName, waiting at most time_out seconds (0 or less: no limit) for a
// list that another program holds; 0 when both were read, 1 otherwise.
int16_t GetNLDay(const char *NLName, int16_t &day, int16_t &year, int32_t time_out);

// Writes into name the network that a nodelist header line names: the
// words between ";A " and " Nodelist for", in small letters with one blank
// between words, so that letter case and spacing do not count; false when
// the line names none.
bool network_of(const std::string &first_line, std::string *name);

// Reads the day number and year from a nodelist header line as GetNLDay
// does; 0 when both were read, 1 otherwise (day may then be set).
int16_t parse_nl_day(const char *line, int16_t &day, int16_t &year);

// Moves year and day change days on, across one year end at most.
void AddDay(int16_t &year, int16_t &day, int16_t change);

// Writes the day-numbered name dir + base + "." + day in plain decimal
// ("%s%s.%i"), the form of every name the utility writes, into name of
// size bytes; false (name empty, nothing printed) when it does not fit.
bool make_day_name(char *name, size_t size, const char *dir, const char *base,
                   int day);

// How a day number stands in a name's extension.
enum DayForm {
  kDayPlain = 0,        // plain decimal: NODELIST.4
  kDayThreeDigits = 1,  // three digits, as networks name their files: NODELIST.004
};

// The form of the name path: three digits when its extension is exactly
// three digits, plain decimal otherwise.
DayForm day_form_of(const char *path);

// Writes the day-numbered name dir + base + "." + day in form ("%s%s.%i"
// or "%s%s.%03i") into name of size bytes; false (name empty, nothing
// printed) when it does not fit.
bool make_day_name_in(char *name, size_t size, const char *dir, const char *base, int day,
                      DayForm form);

// Writes into path (255 bytes) where a list of day goes when it is
// installed: MoveTo + NewName when the move renames it, else the
// directory dir (MoveTo, or the temp directory when nothing is moved) +
// NewNodeListName as the setting writes it, with the day in form. False
// when it does not fit.
bool installed_list_name(const ConfigInfo &settings, const char *dir, int day, DayForm form,
                         char *path);

// Writes into dir (255 bytes) the directory that MakeNodeDiffTo names,
// ending with a separator; false when it is not set or does not fit.
bool hub_diff_dir(const ConfigInfo &settings, char *dir);

// Writes into base (255 bytes) the base name of the hub's nodediffs:
// MakeNodeDiffName; when it is not set, NodeDiffName, unless that is the
// base name of lists too (NodeListName or NewNodeListName, letters aside),
// then "NODEDIFF", so that by default a nodediff is never named like a list.
void hub_diff_base(const ConfigInfo &settings, char *base);

// The letter that names the hub's nodediff to a re-issue of day: 'D' for
// the day's first, and for each later one the letter after that of the
// re-issue's nodediff before it, up to 'I' (J, L, R and Z name archives).
// previous is the path of the hub's nodediff that made the issue the
// re-issue replaces (empty: none known).
char reissue_letter(const char *previous, int day);

// Writes into path (255 bytes) the name of the hub's nodediff that makes
// the list of day: hub_diff_dir + hub_diff_base + the day in form, or,
// for a re-issue of a day's list (letter not 0), the letter and the day's
// last two digits (the weekly nodediff of that day, and that of each
// re-issue before, keep their own names). False when MakeNodeDiffTo is
// not set or the name does not fit.
bool hub_diff_name(const ConfigInfo &settings, int day, DayForm form, char letter, char *path);

// Prints the status line for a day-numbered name that does not fit a path.
void print_day_name_too_long(const char *dir, const char *base, int day);
