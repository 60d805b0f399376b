// One run of the utility: the stages in their fixed order.
#pragma once

// Exit codes 0 to 6 are the results of nodediff, passed on unchanged.
enum ExitCode {
  kExitOk = 0,
  kExitNoIni = 7,
  kExitNothingToDo = 8,
  kExitNotInstalled = 9,  // a new list was made or found but not packed or moved
  kExitSetupHeld = 11,    // another run holds the lock of this setup
};

// Performs one run with the command line's arguments; returns the exit code.
int run_razozaz(int argc, char **argv);
