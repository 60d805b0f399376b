// Generated weeks for the benchmarks: a list of a given size, its
// nodediff and the expected new list, made once per size in a scratch
// directory and removed when the program ends.
#pragma once

#include "config_info.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

struct WeekFiles {
  std::string dir;
  std::string list;      // the old list, NODELIST.359
  std::string diff;      // its nodediff, NODEDIFF.001
  std::string expected;  // the bytes the new list must have
  std::string made;      // the name nodediff gives the new list
  uint64_t list_bytes;
};

// The files of a list of mb megabytes; null when they cannot be made.
const WeekFiles *week_files(long mb);

// The whole content of a file; empty when it cannot be read.
std::string file_contents(const std::string &path);

// Sends standard output to /dev/null until end_quiet, so that the
// console's messages cost what writing to a file costs; returns the
// descriptor to give back.
int begin_quiet();

// Gives standard output back.
void end_quiet(int saved);

// Fills settings as a run in the week's directory would read them; false
// when a path does not fit.
bool configure_for(const WeekFiles &w, ConfigInfo *settings);

// Reports bytes bytes of list per iteration: as bytes per second, and as
// the time per megabyte.
void report_list_bytes(benchmark::State &state, uint64_t bytes);
