// Starting the fault-injecting binary in a directory, alone or beside
// another run, and learning how it ended.
#pragma once

#include <string>
#include <vector>

#include "process.h"

// How one run ended.
struct SpawnEnd {
  int exit_code;       // the exit status, or -1 when a signal ended it
  int signal;          // the signal that ended it, or 0
  std::string output;  // everything it wrote to standard output and error
};

// A run that has been started and not yet waited for.
struct Spawned {
  Process process;
  std::string output_path;
};

// Starts the fault-injecting binary in dir with the arguments args, the
// fault (empty: none) in RAZOZAZ_FAULT, input from the null device and its
// output to a file of its own in dir named after tag.
Spawned spawn_faulty(const std::string &dir, const std::string &fault,
                     const std::string &tag = "run", const std::vector<std::string> &args = {});

// Waits for the run to end and collects its output.
SpawnEnd wait_spawned(const Spawned &run);

// Starts a run with the arguments args and waits for it.
SpawnEnd run_faulty(const std::string &dir, const std::string &fault,
                    const std::vector<std::string> &args = {});
