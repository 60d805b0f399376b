// The stages of one run after the settings: the week surveyed, planned and
// carried out, then the move of the new list.
#pragma once

#include "config_info.h"

// Surveys the week (the installed list, unpacking, the temp directory),
// plans it and carries the plan out: the nodediffs applied in order, the
// new list packed and moved, what is out of date cleared. argument is the
// list named on the command line, or null. Returns the exit code.
int run_week(const ConfigInfo &settings, const char *argument);

// Moves the list to the destination directory; it leaves the temp
// directory only once a complete copy whose CRC matched is there. 0 when
// the list is in place at the destination, whose path goes into moved_to
// (255 bytes); 6 when the bytes copied do not match their CRC; 9 when the
// copy was not made or may not replace what is there.
int move_stage(const ConfigInfo &settings, const char *list, char *moved_to);
