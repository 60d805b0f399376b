#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "file.h"
#include "scratch.h"

namespace {

// The number of a process that has ended.
long ended_process() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<long>(child);
}

TEST(StaleTemps, OnlyFilesOfEndedProcessesGo) {
  ScratchDir dir;
  const std::string dead = ".razozaz-" + std::to_string(ended_process()) + "-3";
  const std::string mine = ".razozaz-" + std::to_string(static_cast<long>(getpid())) + "-1";
  const std::string init = ".razozaz-1-7";  // a process that always runs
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
  const std::string dead = ".razozaz-" + std::to_string(ended_process()) + "-0";
  write_file(dir.at(dead), "part of a list");
  plat_remove_stale_temps("");
  EXPECT_FALSE(file_exists(dir.at(dead)));
  plat_remove_stale_temps("no/such/directory/");
}

}  // namespace
