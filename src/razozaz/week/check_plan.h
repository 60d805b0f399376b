// The plan that --check shows: what the next run would do with the files
// as they lie now. New incoming files are unpacked into a private scratch
// directory outside the setup, which is removed; nothing of the setup is
// written, moved or deleted, the record included.
#pragma once

#include "config_info.h"

// Prints the plan: what each new incoming file holds, the installed list,
// the starting list with its CRC verdict, the nodediffs that would be
// applied in order, or the full list that would be installed, where the
// new list would be packed and moved, and the code the run would end
// with, which it returns. argument is the list named on the command
// line, or null.
int print_plan(const ConfigInfo &settings, const char *argument);
