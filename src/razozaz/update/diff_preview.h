// What a nodediff would make of a list, read without applying it.
#pragma once

#include <cstddef>

// Reads from the diff at diff_path and the list at list_path the first
// line of the list the diff would make: the first data line of an "A"
// command, or the line of the old list that the first "C" command would
// copy, after the lines that "D" commands before it drop. Writes it into
// line (kFirstLineBuffer bytes) and its length into *length; false when
// the script writes no line first or a file cannot be read.
bool preview_first_line(const char *list_path, const char *diff_path, char *line,
                        size_t *length);
