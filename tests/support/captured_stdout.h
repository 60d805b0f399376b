// Standard output sent into a file while an object lives, at the level of
// the descriptor, so that child programs write there too.
#pragma once

#include <string>

#include "scratch.h"

class CapturedStdout {
 public:
  CapturedStdout();
  ~CapturedStdout();
  CapturedStdout(const CapturedStdout &) = delete;
  CapturedStdout &operator=(const CapturedStdout &) = delete;

  // Puts standard output back and returns what was written to it.
  std::string text();

 private:
  void restore();
  ScratchDir dir_;
  std::string path_;
  int saved_ = -1;
};
