// Which of several lists is the newest: the order by header date.
#pragma once

#include <vector>

#include "week_file.h"

// The index in lists of the newest list, or -1 when lists is empty. Lists
// go by the date of their header line (undated ones below all dated ones,
// and among themselves by extension value). Among lists of the same date
// (a network may issue a day's list again), one that a nodediff of diffs
// was made for comes first; then the installed one, at path installed
// (empty: none), since a list of the same date is not newer; then the
// highest extension value; then the first name.
int pick_newest(const std::vector<WeekFile> &lists, const std::vector<WeekFile> &diffs,
                const char *installed);

// Results of FindNewestNL.
enum NewestResult {
  kNewestFound = 0,    // *newest holds the newest list
  kNewestNone = 1,     // the directory holds no list of the base name
  kNewestTooLong = 2,  // the search pattern does not fit a path
};

// Finds into *newest the newest list of base name CI.NodeListName in dir, by the
// order of pick_newest, with the nodediffs of the temp directory; prints
// nothing.
NewestResult FindNewestNL(const char *dir, const char *installed, WeekFile *newest);

