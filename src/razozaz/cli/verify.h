// --verify: the header and CRC verdict of node lists, changing nothing.
#pragma once

#include <cstdint>

// Prints, for each of the count lists in paths, its header's day number
// and year and whether its CRC matches, one status line each. Returns 0
// when all match, 6 when one does not, 1 when one cannot be read or has
// no nodelist header (1 wins over 6).
// Each open waits at most time_out seconds for a list another program holds.
int verify_lists(const char *const *paths, int count, int32_t time_out);
