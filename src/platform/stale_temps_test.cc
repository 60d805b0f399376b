#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "disk.h"
#include "emulator.h"
#include "file.h"
#include "os.h"
#include "process.h"
#include "scratch_dir.h"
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
  const char *others[] = {".razozaz-x-1", ".razozaz-12-", ".razozaz-12", ".hidden",
                          "NODELIST.126", "razozaz-12-1"};
  for (const std::string &name : {dead, mine, init}) write_file(dir.at(name), "part of a list");
  for (const char *name : others) write_file(dir.at(name), "kept");

  plat_remove_stale_work((dir.path() + "/").c_str(), nullptr, 0);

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
  plat_remove_stale_work("", nullptr, 0);
  EXPECT_FALSE(file_exists(dir.at(dead)));
  plat_remove_stale_work("no/such/directory/", nullptr, 0);
}

// The disk table's own open_dir, and the listings made through it of the
// directory counted (those inside a directory removed whole are not).
PlatDirList *(*g_real_open_dir)(const char *) = nullptr;
std::string g_counted;
int g_listings = 0;
PlatDirList *counting_open_dir(const char *path) {
  if (native_path(path) == native_path(g_counted)) ++g_listings;
  return g_real_open_dir(path);
}

// The clearing at the start of a run lists the directory once for the
// hidden files and the scratch directories of every purpose it is given,
// and leaves what runs that still run own, and other purposes'.
TEST(StaleTemps, OneListingClearsHiddenFilesAndEveryPurposeGiven) {
  ScratchDir dir;
  const std::string dead = std::to_string(ended_process(dir));
  const std::string own = std::to_string(plat_os_process_id());
  for (const std::string &name : {"razozaz-unpack." + dead, "razozaz-makediff." + dead,
                                  "razozaz-unpack." + own, "razozaz-pack." + dead}) {
    make_dir(dir.at(name));
    write_file(dir.at(name + "/NODELIST.001"), "a list\n");
  }
  write_file(dir.at(".razozaz-" + dead + "-0"), "part of a list");
  write_file(dir.at(".razozaz-" + own + "-2"), "being written");
  const char *const purposes[] = {"unpack", "makediff"};
  g_real_open_dir = plat_disk.open_dir;
  plat_disk.open_dir = counting_open_dir;
  g_listings = 0;
  g_counted = dir.path() + "/";
  plat_remove_stale_work(g_counted.c_str(), purposes, 2);
  const int listings = g_listings;
  plat_disk_reset();
  EXPECT_EQ(1, listings);
  std::vector<std::string> left = names_in(dir.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ((std::vector<std::string>{".razozaz-" + own + "-2", "child-output",
                                      "razozaz-pack." + dead}),
            left);
}

}  // namespace
