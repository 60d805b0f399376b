// The archiver half of --check: the definitions the settings use.
#pragma once

#include "check_report.h"
#include "config_info.h"

// Checks the archiver definitions that section Archivers lists (1, 2, ...
// up to the first missing number) and, when packing is on, the one that
// NNLArchiver names, with the settings of info as read. The INI store must
// hold the settings file.
void check_archivers(const ConfigInfo &info, CheckReport *report);
