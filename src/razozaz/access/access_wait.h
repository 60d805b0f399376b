// The wait of the shared open, for callers that test a file before they
// open it some other way.
#pragma once

#include <cstdint>

// Outcomes of the wait, as the shared open numbers its state.
enum AccessWait {
  kWaitAccessible = 0,  // the file allows what was asked
  kWaitTimedOut = 1,    // the time-out passed first
  kWaitMissing = 2,     // the file, or a directory on its path, is not there
  kWaitRefused = 3,     // the system refuses the access (kAccessRefused): at once
};

// Waits, at most time_out seconds (0 or less: no limit), while file_name
// exists but fails the access test mode (kAccessExists ... kAccessReadWrite)
// as a file that may allow it later fails it (kAccessDenied: held by
// another program, or marked read-only), after a line naming the file;
// errno says why it is not accessible. A file that the system refuses this
// user is not waited for.
AccessWait wait_for_access(const char *file_name, int mode, int32_t time_out);
