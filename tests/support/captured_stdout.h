// Standard output caught in a file, for the tests of what the utility
// prints: it reaches the file whether it is written through stdio or to
// the descriptor itself.
#pragma once

#include <string>

#include "scratch.h"

// Sends standard output into a file of its own while it lives.
class CapturedStdout {
 public:
  CapturedStdout();
  ~CapturedStdout();
  CapturedStdout(const CapturedStdout &) = delete;
  CapturedStdout &operator=(const CapturedStdout &) = delete;

  // Puts standard output back and returns what was written to it, as
  // UTF-8 text with line feeds (text_from_file_form).
  std::string text();

  // Puts standard output back and returns the bytes written to it.
  std::string bytes();

 private:
  void restore();

  ScratchDir dir_;
  std::string path_;
  int saved_ = -1;
};
