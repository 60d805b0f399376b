// Starting a program as a child of a test and learning how it ended, on
// POSIX (fork and exec) and on Windows (CreateProcess) alike.
#pragma once

#include <string>
#include <vector>

// The signal number of a kill: what a killed child reports on POSIX, and
// what a test's child that killed itself on Windows is reported with.
constexpr int kKillSignal = 9;

// How a child ended.
struct ProcessEnd {
  int exit_code;  // the exit status, or -1 when a signal ended it
  int signal;     // the signal that ended it, or 0
};

// A child that runs; its id, or -1 when it could not be started.
struct Process {
  long long id;
};

// Starts argv (argv[0] a path) in directory dir, with standard input from
// the null device and standard output and error to the file out_path,
// the environment variables set in set_env ("NAME=value") and those named
// in unset_env removed; on POSIX, with run_as 0 or more, as the user and
// group of that number, without other groups (which takes root's rights).
Process start_process(const std::vector<std::string> &argv, const std::string &dir,
                      const std::string &out_path,
                      const std::vector<std::string> &set_env = {},
                      const std::vector<std::string> &unset_env = {}, int run_as = -1);

// Waits for the child to end; exit code -1 and signal 0 for a child that
// never started.
ProcessEnd wait_process(Process p);

// The system's number of a child that was started.
long process_number(Process p);

// Processor time, user and system, that this process has used so far.
double process_cpu_seconds();

// Ends this process at once, as a kill does: no flush, no clean-up.
[[noreturn]] void kill_this_process();
