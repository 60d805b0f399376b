// The directories a run works in: whether each exists and allows what the
// run does there. --check reports them, and a run stops before it
// touches a file when one it needs is missing.
#pragma once

#include "check_report.h"
#include "config_info.h"

// Reports, one status line each, every directory of the stages that info
// turns on which does not exist or refuses what the run does in it
// (write; for an incoming directory, read): the temp directory, the
// incoming ones, the destination and the archive's directory.
void check_directories(const ConfigInfo &info, CheckReport *report);

// Warns, uncounted, of a set LogFile that a run could not open: its
// directory missing or not writable, or no plain file in its place.
void check_log_file(const ConfigInfo &info, const CheckReport *report);
