#include "run_binary.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "emulator.h"
#include "file_text.h"
#include "process.h"
#include "scratch.h"

namespace {

// Runs binary in dir, through the emulator of a cross build, as the user
// run_as (-1: this one), with its output sent to a file, and waits.
RunResult run_as_user(const std::string &binary, const std::string &dir,
                      const std::vector<std::string> &args,
                      const std::vector<std::string> &extra_env, int run_as) {
  std::string out_path = dir + "/.razozaz-output";
  std::vector<std::string> argv = emulated_command(binary);
  argv.insert(argv.end(), args.begin(), args.end());
  Process p = start_process(argv, dir, out_path, extra_env, {}, run_as);
  if (p.id < 0) {
    ADD_FAILURE() << "cannot run " << binary;
    return {-1, {}};
  }
  ProcessEnd end = wait_process(p);
  std::string output = text_from_file_form(read_file(out_path));
  std::remove(out_path.c_str());
  return {end.exit_code, output};
}

}  // namespace

// Runs the built binary.
RunResult run_razozaz(const std::string &dir, const std::vector<std::string> &args,
                      const std::vector<std::string> &extra_env) {
  return run_as_user(RAZOZAZ_BINARY, dir, args, extra_env, -1);
}

// Runs that binary as run_razozaz runs the built one.
RunResult run_razozaz_binary(const std::string &binary, const std::string &dir,
                             const std::vector<std::string> &args,
                             const std::vector<std::string> &extra_env) {
  return run_as_user(binary, dir, args, extra_env, -1);
}

// Runs the built binary as that user.
RunResult run_razozaz_as(int run_as, const std::string &dir, const std::vector<std::string> &args) {
  return run_as_user(RAZOZAZ_BINARY, dir, args, {}, run_as);
}

// The three banner lines and the empty line after them.
std::string banner_text() {
  return "\nKRVTOOLS - Korvane Node Difference Utilities"
         "\nVersion 1.X ( where X is meaningless )"
         "\nKeeps an FTN node list up to date, week by week\n\n";
}
