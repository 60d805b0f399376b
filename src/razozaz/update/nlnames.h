// Day-numbered names of lists and nodediffs, and the day arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config_info.h"

// Reads the day number and year from the nodelist header line of the list
// at NLName, waiting at most time_out seconds (0 or less: no limit) for a
// list that another program holds; 0 when both were read, 1 otherwise.
int16_t GetNLDay(const char *NLName, int16_t &day, int16_t &year, int32_t time_out);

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

// Writes into base (255 bytes) the base name of the list made from the
// list at from: NewNodeListName, in the letter case of from's base name
// on the disk when NewNodeListName and NodeListName are one name, letters
// aside, and from is named so (tqwnet.002 is followed by tqwnet.009).
void made_list_base(const ConfigInfo &settings, const char *from, char *base);

// Prints the status line for a day-numbered name that does not fit a path.
void print_day_name_too_long(const char *dir, const char *base, int day);
