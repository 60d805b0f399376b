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

// path with every '/' and '\\' turned into the platform's separator, as
// the platform layer writes paths.
std::string native_path(std::string path);

// Tells whether directory dir holds an entry of exactly that name, letter
// case included, also where the file system finds names case-blind.
bool holds_entry(const std::string &dir, const std::string &name);

// Makes the directory path, as mkdir does: 0, or -1 when it cannot be made.
int make_dir(const std::string &path);

// Sets the permission bits of path (on Windows, no write bit makes it
// read-only), as chmod does: 0, or -1 on failure.
int change_mode(const std::string &path, unsigned mode);

// Makes link a symbolic link to target (not on Windows, where a test that
// needs one skips): 0, or -1 on failure.
int make_symlink(const std::string &target, const std::string &link);

// Makes link a second name of the file target: 0, or -1 on failure.
int make_hard_link(const std::string &target, const std::string &link);

// Makes path a named pipe (not on Windows, where a test that needs one
// skips): 0, or -1 on failure.
int make_fifo(const std::string &path);

// Skips the rest of a test on Windows, saying why: it needs what only
// POSIX or Linux has here.
#if defined(_WIN32)
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << "not on Windows: " << why
#else
#define SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif
