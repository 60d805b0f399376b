// Runs the built razozaz binary in a directory and captures what it does.
#pragma once

#include <string>
#include <vector>

struct RunResult {
  int exit_code;       // the exit status, or -1 when it did not exit normally
  std::string output;  // everything it wrote to standard output
};

// Runs razozaz with args in directory dir, standard input from /dev/null,
// standard output to a file (so it is not a terminal), and returns its exit
// code and output. extra_env holds "NAME=value" entries added to the
// environment.
RunResult run_razozaz(const std::string &dir, const std::vector<std::string> &args,
                      const std::vector<std::string> &extra_env = {});

// run_razozaz for the razozaz binary at binary, such as a copy of the
// built one elsewhere.
RunResult run_razozaz_binary(const std::string &binary, const std::string &dir,
                             const std::vector<std::string> &args,
                             const std::vector<std::string> &extra_env = {});

// run_razozaz as the user of number run_as (see start_process).
RunResult run_razozaz_as(int run_as, const std::string &dir, const std::vector<std::string> &args);

// The banner that every run prints first.
std::string banner_text();
