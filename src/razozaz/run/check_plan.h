// The plan that --check shows: what the next run would do with the files
// as they lie now, found without unpacking, writing or moving anything.
#pragma once

#include "config_info.h"

// Prints the plan: the installed list, what would be unpacked, the
// starting list with its CRC verdict, the nodediffs that would be applied
// in order, or the full list that would be installed, and where the new
// list would be packed and moved. argument is the list named on the
// command line, or null.
void print_plan(const ConfigInfo &settings, const char *argument);
