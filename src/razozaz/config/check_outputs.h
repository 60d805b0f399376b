// The outputs the settings name: a setup in which two of them would be
// one file, or one would come back as an incoming file, cannot be used.
#pragma once

#include "check_report.h"
#include "config_info.h"

// Reports, one problem line each naming both settings, outputs that the
// settings put under one name: the hub's nodediffs and the installed
// lists in one directory under one base name; the archive named like an
// installed list or a hub's nodediff beside them; the archive or the
// hub's nodediffs in an incoming directory under a name the run brings
// in; the archive or the log in the place of the settings file or of
// each other.
void check_outputs(const ConfigInfo &info, CheckReport *report);
