// gen: writes a made-up node list of a given size and, on request, next
// week's nodediff and the new list it must give.
//
//   gen [--seed N] [--day D] [--year Y] [--percent P] SIZE OLD_LIST [NODEDIFF NEW_LIST]
//
// SIZE is in bytes, or with a suffix K, M or G (powers of 1024). It prints
// what it made as key=value lines.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "weekly.h"

namespace {

// Prints the usage and gives the exit code of a wrong command line.
int usage() {
  std::fprintf(stderr,
               "usage: gen [--seed N] [--day D] [--year Y] [--percent P] SIZE OLD_LIST "
               "[NODEDIFF NEW_LIST]\n");
  return 2;
}

// Reads a whole decimal number in [low, high] into *value.
bool read_number(const char *text, long long low, long long high, long long *value) {
  char *end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

// Reads a size such as 300M.
bool read_size(const char *text, uint64_t *bytes) {
  char *end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text) return false;
  unsigned shift = 0;
  if (*end == 'K') shift = 10;
  if (*end == 'M') shift = 20;
  if (*end == 'G') shift = 30;
  if (shift != 0) ++end;
  if (*end != '\0' || v > (UINT64_MAX >> shift)) return false;
  *bytes = v << shift;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  WeekPlan plan{0, 1, 359, 2026, 3};
  int i = 1;
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    long long v = 0;
    const char *value = argv[i + 1];
    if (std::strcmp(argv[i], "--seed") == 0 && read_number(value, 0, INT64_MAX, &v)) {
      plan.seed = static_cast<uint64_t>(v);
    } else if (std::strcmp(argv[i], "--day") == 0 && read_number(value, 1, 366, &v)) {
      plan.day = static_cast<int16_t>(v);
    } else if (std::strcmp(argv[i], "--year") == 0 && read_number(value, 1980, 9999, &v)) {
      plan.year = static_cast<int16_t>(v);
    } else if (std::strcmp(argv[i], "--percent") == 0 && read_number(value, 0, 100, &v)) {
      plan.percent = static_cast<int>(v);
    } else {
      return usage();
    }
  }
  int left = argc - i;
  if ((left != 2 && left != 4) || !read_size(argv[i], &plan.list_bytes)) return usage();
  const char *diff_path = left == 4 ? argv[i + 2] : nullptr;
  const char *new_path = left == 4 ? argv[i + 3] : nullptr;

  WeekStats stats{};
  if (!write_week(plan, argv[i + 1], diff_path, new_path, &stats)) {
    std::fprintf(stderr, "gen: cannot write the files\n");
    return 1;
  }
  std::printf("old_bytes=%" PRIu64 "\nold_lines=%ld\n", stats.old_bytes, stats.old_lines);
  if (diff_path != nullptr) {
    std::printf("new_bytes=%" PRIu64 "\ndiff_bytes=%" PRIu64 "\n", stats.new_bytes,
                stats.diff_bytes);
    std::printf("changed=%ld\ndeleted=%ld\nadded=%ld\ncommands=%ld\n", stats.changed,
                stats.deleted, stats.added, stats.commands);
    std::printf("new_day=%d\nnew_year=%d\n", stats.new_day, stats.new_year);
  }
  return 0;
}
