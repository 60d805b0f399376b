// Programs of the build machine that some tests need (archivers, roff
// checkers, dpkg): whether they are there, and the skip that says what
// to install when they are not.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Tells whether a program of that name is on PATH.
bool have_program(const std::string &name);

// The file the command interpreter runs for name ("" when there is none),
// as --check names it.
std::string program_file(const std::string &name);

// One program a test needs and the Debian package that has it.
struct NeededProgram {
  const char *program;
  const char *package;
};

// "" when every program is on PATH; else a line naming the missing ones
// and the packages to install ("arc, arj not installed: apt-get install
// arc arj").
std::string missing_programs(const std::vector<NeededProgram> &needed);

// Ends the test as skipped with the note of what to install, unless the
// note (of missing_programs or missing_archivers) is empty.
#define SKIP_IF_MISSING(note) \
  if (std::string missing_ = (note); !missing_.empty()) GTEST_SKIP() << missing_
