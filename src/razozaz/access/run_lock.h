// The lock that lets one run at a time work on a setup: the lock file in
// the temp directory, held from the settings to the end of the run.
#pragma once

#include "config_info.h"

#include "setup_lock.h"

// Holds the setup's lock for as long as it lives.
struct RunLock {
  PlatSetupLock lock{-1};
  RunLock() = default;
  RunLock(const RunLock &) = delete;
  RunLock &operator=(const RunLock &) = delete;
  ~RunLock() { plat_lock_release(&lock); }
};

// Takes the lock of the setup that CI names, waiting for another run that
// holds it at most SharedFileTimeOut seconds (0 or less: no limit),
// after a line naming the lock file and its holder. 0 once it is held;
// otherwise the exit code, after a status line: 11 while another run
// still holds it, 7 when the temp directory does not exist, 4 when the
// lock file cannot be made there.
int take_run_lock(const ConfigInfo &settings, RunLock *run_lock);

// Tells, without a line, without waiting and without making or writing
// anything, what the lock of the setup is now: 0 free, 11 held (the id
// of the run of razozaz that holds it into *holder, 0 for another
// program), 7 when the temp directory does not exist, 4 when the lock file
// cannot be used there.
int probe_run_lock(const ConfigInfo &settings, long *holder);

// Tells, as take_run_lock would find it now, what the lock of the setup
// means for a run, without waiting, making or writing anything: 0 when it
// could be taken, 11 while another run holds it, 7 when the temp directory
// does not exist, 4 when the lock file cannot be made or used there;
// after a status line for each but 0.
int test_run_lock(const ConfigInfo &settings);
