#include "scratch.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

// Makes a new, unique directory under the system's temp directory.
ScratchDir::ScratchDir() {
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("razozaz-test-" + std::to_string(random()));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) path_ = candidate.string();
  }
  if (path_.empty()) ADD_FAILURE() << "cannot make a scratch directory";
}

// Goes back to the former working directory and removes the scratch tree.
ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (!previous_cwd_.empty()) fs::current_path(previous_cwd_, ec);
  if (ec) ADD_FAILURE() << "cannot return to " << previous_cwd_;
  fs::remove_all(path_, ec);
}

// Joins the directory and a name.
std::string ScratchDir::at(const std::string &name) const { return path_ + "/" + name; }

// Makes the process work inside the directory.
void ScratchDir::enter() {
  previous_cwd_ = fs::current_path().string();
  std::error_code ec;
  fs::current_path(path_, ec);
  if (ec) ADD_FAILURE() << "cannot enter " << path_;
}

// Writes bytes to path exactly as given.
void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

// Reads the whole file as bytes.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Tells whether a file or directory of exactly that name exists.
bool file_exists(const std::string &path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Makes one directory.
int make_dir(const std::string &path) {
  std::error_code ec;
  return fs::create_directory(path, ec) ? 0 : -1;
}

// Sets the permission bits.
int change_mode(const std::string &path, unsigned mode) {
  std::error_code ec;
  fs::permissions(path, static_cast<fs::perms>(mode), ec);
  return ec ? -1 : 0;
}

// Makes a symbolic link.
int make_symlink(const std::string &target, const std::string &link) {
  std::error_code ec;
  fs::create_symlink(target, link, ec);
  return ec ? -1 : 0;
}

// Makes a named pipe where the system has them.
int make_fifo(const std::string &path) {
#if defined(_WIN32)
  (void)path;
  return -1;
#else
  return mkfifo(path.c_str(), 0644);
#endif
}

// Makes a hard link.
int make_hard_link(const std::string &target, const std::string &link) {
  std::error_code ec;
  fs::create_hard_link(target, link, ec);
  return ec ? -1 : 0;
}

// Turns every separator into the platform's own.
std::string native_path(std::string path) {
#if defined(_WIN32)
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  for (char &c : path)
    if (c == '/' || c == '\\') c = separator;
  return path;
}

// Looks through the names that the directory lists.
bool holds_entry(const std::string &dir, const std::string &name) {
  std::error_code ec;
  for (const auto &e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string() == name) return true;
  return false;
}

// Lists the directory and sorts the names.
std::vector<std::string> names_in(const std::string &dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto &entry : fs::directory_iterator(dir, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
