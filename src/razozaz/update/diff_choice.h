// Which nodediff comes next for a list.
#pragma once

#include <cstddef>
#include <vector>

#include "week_file.h"

// The index in diffs (the nodediffs of the temp directory) of the diff to
// apply next to the list current, whose first line is first_line (length
// bytes, its LF included), passing over those marked in applied;
// -1 when there is none. The diff of the list's day plus seven comes first
// when it was made for the list (its first line is the list's first line);
// else any diff made for the list, which finds diffs across skipped weeks,
// daily diffs and diffs whose names carry no day number. When none was
// made for the list, the week's diff is still given if it was made for a
// list at least as new (one this run does not have), so that applying it
// reports the wrong version; one made for an older list is stale.
int choose_next_diff(const WeekFile &current, const char *first_line, size_t length,
                     const std::vector<WeekFile> &diffs, const std::vector<bool> &applied);
