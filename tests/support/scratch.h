// Scratch directories and small file helpers for tests.
#pragma once

#include <string>
#include <vector>

// A fresh directory under the system's temp directory, removed with all
// it holds when the object goes away. While `enter` is in force the
// process works inside it, and goes back when the object goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;

  // The directory's absolute path, without a final separator.
  const std::string &path() const { return path_; }
  // path() + "/" + name.
  std::string at(const std::string &name) const;
  // Makes the process work inside the directory until destruction.
  void enter();

 private:
  std::string path_;
  std::string previous_cwd_;
};

// Writes bytes to path exactly as given (binary); fails the test on error.
void write_file(const std::string &path, const std::string &bytes);

// Reads the whole file as bytes; fails the test when it cannot be read.
std::string read_file(const std::string &path);

// Tells whether a file or directory of exactly that name exists.
bool file_exists(const std::string &path);

// The names of the entries of dir (hidden ones included), sorted.
std::vector<std::string> names_in(const std::string &dir);
