/*
 * Flattens a directory tree into one map, so two snapshots compare with ==.
 */
#include "setup_state.h"

#include <filesystem>

#include "scratch.h"

std::map<std::string, std::string> state_of(const std::string &dir) {
  std::map<std::string, std::string> state;
  for (const auto &e : std::filesystem::recursive_directory_iterator(dir)) {
    std::string time = std::to_string(e.last_write_time().time_since_epoch().count());
    // Anything but a regular file is represented by its time alone.
    state[e.path().string()] = (e.is_regular_file() ? read_file(e.path().string()) : "") + time;
  }
  return state;
}
