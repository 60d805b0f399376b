#include "scratch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Makes a new, unique directory under the system's temp directory.
ScratchDir::ScratchDir() {
  std::string tmpl = (fs::temp_directory_path() / "razozaz-test-XXXXXX").string();
  char *made = mkdtemp(tmpl.data());
  if (made == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = tmpl;
}

// Goes back to the former working directory and removes the scratch tree.
ScratchDir::~ScratchDir() {
  if (!previous_cwd_.empty() && chdir(previous_cwd_.c_str()) != 0)
    ADD_FAILURE() << "cannot return to " << previous_cwd_;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// Joins the directory and a name.
std::string ScratchDir::at(const std::string &name) const { return path_ + "/" + name; }

// Makes the process work inside the directory.
void ScratchDir::enter() {
  previous_cwd_ = fs::current_path().string();
  if (chdir(path_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path_;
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
bool file_exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// Lists the directory and sorts the names.
std::vector<std::string> names_in(const std::string &dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto &entry : fs::directory_iterator(dir, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
