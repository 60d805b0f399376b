// One run of the utility: the stages in their fixed order.
#pragma once

#include "exit_codes.h"

// Performs one run with the command line's arguments; returns the exit code.
int run_razozaz(int argc, char **argv);
