// The move of the new list into the destination directory.
#pragma once

#include "config_info.h"

// Moves the list to target in the destination directory, the name the
// plan gives it; it leaves the temp directory only once a complete copy
// whose CRC matched is there. An existing target is replaced only with
// OverwriteExisting, or when it is the installed list that the record
// knows and that is gone or empty (replace_lost). 0 when the list is in
// place at the destination, whose path goes into moved_to (255 bytes); 6
// when the bytes copied do not match their CRC; 9 when the copy was not
// made or may not replace what is there.
int move_stage(const ConfigInfo &settings, const char *list, const char *target,
               bool replace_lost, char *moved_to);
