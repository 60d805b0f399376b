#include "captured_stdout.h"

#include "file_text.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

// The descriptor of standard output, on every system.
constexpr int kStdout = 1;

// Points standard output at a new file in a scratch directory.
CapturedStdout::CapturedStdout() : path_(dir_.at("stdout")) {
  fflush(stdout);
  saved_ = dup(kStdout);
  FILE *f = fopen(path_.c_str(), "w");
  if (saved_ < 0 || f == nullptr || dup2(fileno(f), kStdout) < 0)
    ADD_FAILURE() << "cannot send standard output to " << path_;
  if (f != nullptr) fclose(f);
}

// Puts standard output back, if text() has not.
CapturedStdout::~CapturedStdout() { restore(); }

// Puts standard output back and reads the file as text.
std::string CapturedStdout::text() { return text_from_file_form(bytes()); }

// Puts standard output back and reads the file.
std::string CapturedStdout::bytes() {
  restore();
  return read_file(path_);
}

// Flushes what is pending into the file and restores the saved descriptor.
void CapturedStdout::restore() {
  if (saved_ < 0) return;
  fflush(stdout);
  dup2(saved_, kStdout);
  close(saved_);
  saved_ = -1;
}
