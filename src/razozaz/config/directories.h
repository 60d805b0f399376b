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

// Reports the directory of LogFile when it is set and cannot be written.
void check_log_directory(const ConfigInfo &info, CheckReport *report);
