#include "fuzz_scratch.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string scratch;

// Removes the scratch directory with what it holds when the process ends.
void remove_scratch() {
  fuzz_clear_scratch();
  rmdir(scratch.c_str());
}

}  // namespace

// Makes the directory under TMPDIR (or /tmp) the first time it is asked for.
const std::string &fuzz_scratch_dir() {
  if (scratch.empty()) {
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/razozaz-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      perror("mkdtemp");
      abort();
    }
    scratch = pattern;
    atexit(remove_scratch);
  }
  return scratch;
}

// Joins the scratch directory and a name.
std::string fuzz_path(const char *name) { return fuzz_scratch_dir() + "/" + name; }

// Writes the bytes in one go and checks every step.
void fuzz_write_file(const std::string &path, const unsigned char *data, size_t n) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr || (n > 0 && fwrite(data, 1, n, f) != n) || fclose(f) != 0) {
    perror(path.c_str());
    abort();
  }
}

// Deletes the entries one by one; the targets make plain files only.
void fuzz_clear_scratch() {
  DIR *d = opendir(fuzz_scratch_dir().c_str());
  if (d == nullptr) return;
  while (dirent *e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    unlink(fuzz_path(e->d_name).c_str());
  }
  closedir(d);
}

// Keeps the fuzzer's own report on standard error readable.
void fuzz_silence_stdout() {
  if (freopen("/dev/null", "w", stdout) == nullptr) abort();
}
