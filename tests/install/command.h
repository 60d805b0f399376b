// Runs a program of the build machine (cmake, cpack, dpkg, groff) for the
// install and package tests.
#pragma once

#include <string>
#include <vector>

#include "programs.h"

struct CommandResult {
  int exit_code;    // the exit status; -1 when it did not exit normally
  std::string out;  // what it wrote to standard output
  std::string err;  // what it wrote to standard error
};

// Runs argv[0], found on PATH, with the arguments argv[1...] in directory
// dir, standard input from /dev/null, and collects its two outputs. A
// program that cannot be started exits with 127.
CommandResult run_command(const std::string &dir, const std::vector<std::string> &argv);
