// The archiver definitions of the settings file, read into the settings
// record with the rest of it, so that no stage loads the file again.
#pragma once

#include "config_info.h"

// The section that lists the archivers by number.
constexpr const char kArchiversSection[] = "Archivers";

// Reads into info the definitions that section Archivers lists (1, 2, ...
// up to the first missing number, at most kMostArchivers) and the one
// that NNLArchiver names, which may stand behind a gap; info's
// NNLArchiver must be read. The INI store must hold the settings file.
void read_archivers(ConfigInfo *info);
