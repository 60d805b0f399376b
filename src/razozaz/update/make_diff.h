// Making the nodediff that turns one node list into a newer one: the old
// list's first line, then the fewest "D", "A" and "C" commands, checked by
// applying it before it is kept.
#pragma once

#include <cstdint>

#include "config_info.h"

// What make_nodediff made, for its status line and for tests.
struct MadeDiff {
  uint64_t added;     // lines the "A" commands carry
  uint64_t deleted;   // lines the "D" commands drop
  uint64_t commands;  // edit commands in all
  long long bytes;    // size of the nodediff
};

// Writes to diff_path ("-": standard output) the nodediff that turns the
// list old_list into the newer list new_list (or into a re-issue of its
// day's list: the same date, another first line), in CR LF lines, after
// checking that the applier makes new_list from it; diff_path is synced
// before it gets its name, and an existing one is replaced only when force
// is set. Prints one status line and returns 0, or, with nothing written:
// 1 when a file cannot be read or is no list (empty, without a header
// line, a nodediff), 6 when a list's CRC does not match or the check
// fails, 3 when new_list is older than old_list or the same issue, 4 when
// diff_path names old_list or new_list (force or not), exists, or cannot
// be written. 4 also when diff_path is in place but its directory's sync
// failed. *made (when not null) gets the figures after 0.
// Lists are opened with the wait of the settings' SharedFileTimeOut.
int make_nodediff(const ConfigInfo &settings, const char *old_list, const char *new_list,
                  const char *diff_path, bool force, MadeDiff *made);

// After a run installed new_list, newer than the list old_list installed
// before it: with MakeNodeDiffTo set, writes there the nodediff between
// them, named NodeDiffName with new_list's day as extension (three digits
// when new_list's extension has three). Returns code, or the exit code of
// a nodediff that could not be made when code is 0.
int make_week_nodediff(const ConfigInfo &settings, const char *old_list, const char *new_list,
                       int code);
