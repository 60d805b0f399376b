// nodediff over an arbitrary list and an arbitrary diff. Input layout: one
// byte of flags (bit 0 DeleteOldNodeList, bit 1 DeleteNodeDiffs), two bytes of the list's
// length (little end first, cut to what is there), the list, then the diff.
// Whatever the bytes, nodediff gives one of its results, leaves only the
// files that result allows, and names a list only when its CRC matches.
#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config_info.h"
#include "crc16.h"
#include "diff_check.h"
#include "fuzz_scratch.h"
#include "nodediff.h"
#include "text.h"

namespace {

const char kList[] = "NODELIST.100";
const char kDiff[] = "NODEDIFF.107";
const char kTemp[] = "nodelist.tmp";

// Stops the run with a message: the fuzzer reports the input.
void fail(const char *what, const char *name = "") {
  fprintf(stderr, "nodediff_fuzz: %s %s\n", what, name);
  abort();
}

// Tells whether name is a day-numbered list: NODELIST. and a decimal number.
bool is_day_numbered_list(const char *name) {
  if (strncmp(name, "NODELIST.", 9) != 0) return false;
  const char *p = name + 9;
  if (*p == '-') ++p;
  if (*p == '\0') return false;
  for (; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Reads a whole file as bytes.
std::string read_all(const std::string &path) {
  std::string bytes;
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr) fail("cannot read", path.c_str());
  char block[4096];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
  fclose(f);
  return bytes;
}

// Checks that the list bears the CRC its header carries: computed here
// over the bytes after the first LF, as stored, up to the 0x1A end mark,
// which only the last byte may be (a list made from one with the mark
// keeps it, and the mark is no part of the CRC).
void check_crc(const std::string &path) {
  int16_t day = 0;
  uint16_t embedded = 0;
  if (read_new_header(path.c_str(), &day, &embedded, 1) != kHeaderRead)
    fail("a named list has no header", path.c_str());
  std::string bytes = read_all(path);
  size_t lf = bytes.find('\n');
  size_t from = lf == std::string::npos ? bytes.size() : lf + 1;
  size_t end = bytes.find('\x1a', from);
  if (end == std::string::npos) end = bytes.size();
  if (end + 1 < bytes.size()) fail("a named list holds bytes after its end mark", path.c_str());
  uint16_t crc = crc16_update(0, reinterpret_cast<const unsigned char *>(bytes.data()) + from,
                              end - from);
  if (crc != embedded) fail("a list under a day-numbered name fails its CRC", path.c_str());
}

// Checks every file the application left against what result allows.
void check_files(int result, bool delete_list, bool delete_diff, const std::string &old_list) {
  bool list_seen = false;
  bool diff_seen = false;
  DIR *d = opendir(fuzz_scratch_dir().c_str());
  if (d == nullptr) fail("cannot list the scratch directory");
  while (dirent *e = readdir(d)) {
    const char *name = e->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    bool is_list = strcmp(name, kList) == 0;
    list_seen = list_seen || is_list;
    if (strcmp(name, kDiff) == 0) {
      diff_seen = true;
    } else if (strcmp(name, kTemp) == 0) {
      if (result != kNoTempFile && result != kBadFirstLine && result != kBadCrc)
        fail("nodelist.tmp left after result", std::to_string(result).c_str());
    } else if (is_day_numbered_list(name)) {
      // A list of the old one's day replaces it; the old one is never checked.
      bool is_old_list = is_list && read_all(fuzz_path(name)) == old_list;
      if (result == kDiffApplied && !is_old_list) {
        check_crc(fuzz_path(name));
      } else if (!is_list) {
        fail("a new list was named after a failure", name);
      }
    } else {
      fail("an undocumented file was left", name);
    }
  }
  closedir(d);
  // Inputs go only after a success, and only when asked to; the old list
  // may also have been replaced by a new list of the same day.
  bool applied = result == kDiffApplied;
  if (!list_seen && !(applied && delete_list)) fail("the old list was lost");
  if (diff_seen == (applied && delete_diff)) fail("the diff was kept or lost against its flag");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz_silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  uint8_t flags = data[0];
  size_t list_size = data[1] | (size_t{data[2]} << 8);
  data += 3;
  size -= 3;
  if (list_size > size) list_size = size;

  ConfigInfo settings = {};
  settings.SharedFileTimeOut = 1;
  settings.DeleteOldNodeList = flags & 1;
  settings.DeleteNodeDiffs = (flags >> 1) & 1;
  std::string dir = fuzz_scratch_dir() + "/";
  if (!copy_text(settings.TempDirectory, sizeof settings.TempDirectory, dir.c_str()) ||
      !copy_text(settings.NewNodeListName, sizeof settings.NewNodeListName, "NODELIST"))
    fail("scratch path too long");
  fuzz_clear_scratch();
  fuzz_write_file(fuzz_path(kList), data, list_size);
  fuzz_write_file(fuzz_path(kDiff), data + list_size, size - list_size);

  int result = nodediff(settings, fuzz_path(kList).c_str(), fuzz_path(kDiff).c_str());
  if (result < kDiffApplied || result > kBadCrc) fail("result out of range");
  if (result == kNoNodelist || result == kNoNodediff) fail("an input that exists was not opened");
  check_files(result, settings.DeleteOldNodeList == 1, settings.DeleteNodeDiffs == 1,
              std::string(reinterpret_cast<const char *>(data), list_size));
  return 0;
}
