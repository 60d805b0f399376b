// The difference of two sequences of lines, each line given as the number
// of its class (equal lines, equal numbers): the fewest lines deleted and
// added that turn the old sequence into the new one, as runs of copied,
// deleted and added lines.
#pragma once

#include <cstdint>
#include <vector>

// What one run of an edit script does.
enum EditKind {
  kEditCopy = 0,    // the next count old lines stay
  kEditDelete = 1,  // the next count old lines go
  kEditAdd = 2,     // the next count new lines come in
};

struct EditRun {
  EditKind kind;
  uint32_t count;
};

// The runs that turn old into new, in order; where lines are deleted and
// added between two copies, the deletion comes first. classes bounds the
// class numbers.
std::vector<EditRun> diff_lines(const std::vector<uint32_t> &old_lines,
                                const std::vector<uint32_t> &new_lines, uint32_t classes);

// The number of lines that runs delete and add together.
uint64_t edited_lines(const std::vector<EditRun> &runs);
