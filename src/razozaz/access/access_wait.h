// The wait of the shared open, for callers that test a file before they
// open it some other way.
#pragma once

#include <cstdint>

// Outcomes of the wait, as the shared open numbers its state.
enum AccessWait {
  kWaitAccessible = 0,  // the file allows what was asked
  kWaitTimedOut = 1,    // the time-out passed first
  kWaitMissing = 2,     // the file, or a directory on its path, is not there
};

// Waits, at most time_out seconds (0 or less: no limit), while file_name
// exists but fails the access test mode (kAccessExists ... kAccessReadWrite),
// after a line naming the file; errno says why it is not accessible.
AccessWait wait_for_access(const char *file_name, int mode, int32_t time_out);
