// One week of a run after the settings and the lock: the week surveyed,
// planned and carried out, and the record of the setup brought up to date.
#pragma once

#include "config_info.h"

// Surveys the week (the installed list, unpacking, the temp directory),
// plans it and carries the plan out: the nodediffs applied in order, the
// new list packed and moved, what is out of date cleared. argument is the
// list named on the command line, or null. Returns the exit code.
int run_week(const ConfigInfo &settings, const char *argument);
