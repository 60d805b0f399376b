#include "captured_stdout.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

// Points descriptor 1 at a fresh file, keeping the old one.
CapturedStdout::CapturedStdout() : path_(dir_.at("stdout")) {
  fflush(stdout);
  saved_ = dup(1);
  FILE *f = fopen(path_.c_str(), "w");
  if (f != nullptr) {
    dup2(fileno(f), 1);
    fclose(f);
  }
}

CapturedStdout::~CapturedStdout() { restore(); }

// Puts standard output back and reads the file.
std::string CapturedStdout::text() {
  restore();
  return read_file(path_);
}

// Points descriptor 1 back where it was.
void CapturedStdout::restore() {
  if (saved_ < 0) return;
  fflush(stdout);
  dup2(saved_, 1);
  close(saved_);
  saved_ = -1;
}
