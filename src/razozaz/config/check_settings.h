// The settings half of --check: every key of Options as read, and every
// mistake in the settings and the archiver definitions they use.
#pragma once

#include "check_report.h"
#include "config_info.h"

// Checks the settings file that the INI store holds and info names (its
// SettingsFile), printing each setting of Options as read and each problem
// found, as one status line naming the key: an unknown key; a key set
// twice; a flag that is not 0 or 1, or a number that is no number or does
// not fit its member (with the value the run will use); a directory that
// the run uses and that does not exist or cannot be written (incoming
// directories: read); a missing base name; an archiver entry whose section
// is missing, whose signature keys AS1 to AS4 are missing or no numbers
// from -1 to 255, or whose templates lack "^s" or "^d"; an NNLArchiver
// naming no definition, or one without Compress, when packing is on.
// Afterwards info holds the settings as a run would use them, as far as
// they could be read. With a quiet report, as a run checks its settings
// before it touches a file, only the problems and one closing line are
// printed. True when a problem was found.
bool check_settings(ConfigInfo *info, CheckReport *report);
