// Day-numbered names of lists and nodediffs, and the day arithmetic.
#pragma once

#include <cstdint>

// Fills NLName, a 255-byte buffer, with the path of the highest-numbered
// list of base name CI.NLName in the temp directory, or with an empty text
// after printing "\n■ No Nodelist found!\n".
void FindNewestNL(char *NLName);

// Reads the day number and year from the nodelist header line of the list
// at NLName; 0 when both were read, 1 otherwise.
int16_t GetNLDay(const char *NLName, int16_t &day, int16_t &year);

// Moves year and day change days on, across one year end at most.
void AddDay(int16_t &year, int16_t &day, int16_t change);
