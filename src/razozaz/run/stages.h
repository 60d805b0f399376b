// The stages of one run after the settings: the starting list, the chain of
// nodediffs, and the move of the new list.
#pragma once

#include <cstdint>

// Names the starting list in nodelist (255 bytes) and reads its day number
// and year: the argument copied into the temp directory under its own name,
// or, without one (argument null), the newest list there. False, after a
// status line saying why, when there is no list or no day number.
bool choose_start_list(const char *argument, char *nodelist, int16_t &day,
                       int16_t &year);

// What the chain leaves for the rest of the run.
struct ChainResult {
  int ret;             // the last result of nodediff; 0 before the first
  bool nothing_to_do;  // no nodediff was applied, not even the first
};

// Applies, week by week, every nodediff that follows the list in nodelist,
// starting with the one of day and year; ends after the first result that
// is not 0. nodelist then names the last list made.
ChainResult run_chain(char *nodelist, int16_t day, int16_t year);

// Moves the newest list of the temp directory to the destination directory;
// it leaves the temp directory only once a complete copy is there.
void move_stage();
