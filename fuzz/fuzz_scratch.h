// A scratch directory of the fuzzing process, and the helpers the targets
// share to put their input on disk.
#pragma once

#include <cstddef>
#include <string>

// The process's own scratch directory (made on first use, removed at exit),
// without a final separator.
const std::string &fuzz_scratch_dir();

// fuzz_scratch_dir() + "/" + name.
std::string fuzz_path(const char *name);

// Writes n bytes to path, replacing it; aborts when that fails, since a
// target that cannot set up its input tests nothing.
void fuzz_write_file(const std::string &path, const unsigned char *data, size_t n);

// Removes every file of the scratch directory.
void fuzz_clear_scratch();

// Sends standard output to /dev/null: the code under test prints its
// status lines there.
void fuzz_silence_stdout();
