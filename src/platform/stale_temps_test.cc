/*
 * Plants files in a scratch directory, runs plat_remove_stale_temps on it and checks which names
 * are left. A name counts as stale only if it parses as a temp name and its process has ended, so
 * the tests start and wait for a real child to get such a number.
 */
#include <gtest/gtest.h>

#include <string>

#include "emulator.h"
#include "file.h"
#include "os.h"
#include "process.h"
#include "scratch.h"

namespace {

// The number of a process that has ended: razozaz asked for its usage.
long ended_process(const ScratchDir &dir) {
  std::vector<std::string> argv = emulated_command(RAZOZAZ_BINARY);
  argv.push_back("?");
  Process child = start_process(argv, dir.path(), dir.at("child-output"));
  long number = process_number(child);
  // On POSIX an ended child keeps its number as a zombie until it is waited for.
  wait_process(child);
  return number;
}

TEST(StaleTemps, OnlyFilesOfEndedProcessesGo) {
  ScratchDir dir;
  const std::string dead = ".razozaz-" + std::to_string(ended_process(dir)) + "-3";
  const std::string mine = ".razozaz-" + std::to_string(plat_os_process_id()) + "-1";
#if defined(_WIN32)
  const std::string init = mine;  // no process number is sure to run there
#else
  const std::string init = ".razozaz-1-7";  // a process that always runs
#endif
  // None of these parses as a temp name, so they stay whether or not a process 12 runs:
  // ".razozaz-12-" lacks the digits after the second dash.
  const char *others[] = {".razozaz-x-1", ".razozaz-12-", ".razozaz-12", ".hidden",
                          "NODELIST.126", "razozaz-12-1"};
  for (const std::string &name : {dead, mine, init}) write_file(dir.at(name), "part of a list");
  for (const char *name : others) write_file(dir.at(name), "kept");

  plat_remove_stale_temps((dir.path() + "/").c_str());

  EXPECT_FALSE(file_exists(dir.at(dead)));
  EXPECT_TRUE(file_exists(dir.at(mine)));
  EXPECT_TRUE(file_exists(dir.at(init)));
  for (const char *name : others) EXPECT_TRUE(file_exists(dir.at(name))) << name;
}

TEST(StaleTemps, WorksOnTheCurrentDirectoryAndAMissingOne) {
  ScratchDir dir;
  dir.enter();
  const std::string dead = ".razozaz-" + std::to_string(ended_process(dir)) + "-0";
  write_file(dir.at(dead), "part of a list");
  // An empty name means the current directory, hence the enter above.
  plat_remove_stale_temps("");
  EXPECT_FALSE(file_exists(dir.at(dead)));
  plat_remove_stale_temps("no/such/directory/");
}

}  // namespace
