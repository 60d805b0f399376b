// Opening files that other programs may be using.
#include <cerrno>
#include <cstring>

#include "access_wait.h"
#include "clock.h"
#include "config_info.h"
#include "console.h"
#include "error_text.h"
#include "fs.h"
#include "shared_open.h"

namespace {

// Pause between two access tests: short beside the one-second clock, long
// enough that a wait of minutes costs almost no processor time.
constexpr int kPollMs = 25;

// What a mode string asks of the file, and whether it may create one.
struct OpenIntent {
  int mode;
  bool create;
};

// Derives the access test and the create flag from a mode string; the
// first of "r+", "r", "w", "a" (either case) found in it decides.
OpenIntent intent_of(const char *open_mode) {
  if (std::strstr(open_mode, "r+") || std::strstr(open_mode, "R+")) {
    return {kAccessReadWrite, false};
  }
  if (std::strpbrk(open_mode, "rR")) return {kAccessRead, false};
  if (std::strpbrk(open_mode, "wW")) return {kAccessWrite, true};
  if (std::strpbrk(open_mode, "aA")) return {kAccessWrite, true};
  return {kAccessExists, false};
}

// Says, once before a wait, which file is waited for, and writes it out so
// that a log shows it while the wait lasts; errno stays as the test left it.
void say_waiting(const char *file_name, int32_t time_out) {
  int reason = errno;
  const char *line_end = plat_at_line_start() ? "" : "\n";
  if (time_out > 0)
    plat_print("%s■ Waiting up to %d seconds for %s, which another program holds...\n", line_end,
               static_cast<int>(time_out), file_name);
  else
    plat_print("%s■ Waiting without limit for %s, which another program holds...\n", line_end,
               file_name);
  plat_flush_stdout();
  errno = reason;
}

}  // namespace

// Waits, at most time_out seconds (0 or less: no limit), while file_name
// exists but fails the access test mode as a file may that is held or
// marked read-only.
AccessWait wait_for_access(const char *file_name, int mode, int32_t time_out) {
  int stay_here = -1;
  long long start_time = plat_clock_seconds();
  bool said = false;
  for (;;) {
    PlatAccess test = plat_access(file_name, mode);
    if (test == kAccessRefused) return kWaitRefused;
    stay_here = test == kAccessOk ? 0 : -1;
    // The time-out wins over the test of the same pass, whatever it gave.
    if (time_out > 0 && plat_clock_seconds() - start_time > time_out) {
      stay_here = 1;
      if (test == kAccessOk) errno = EACCES;
    }
    if (stay_here == -1 && test == kAccessMissing) stay_here = 2;
    if (stay_here >= 0) return static_cast<AccessWait>(stay_here);
    if (!said) say_waiting(file_name, time_out);
    said = true;
    plat_sleep_ms(kPollMs);
  }
}

// Waits while file_name exists but is not accessible for open_mode, then
// opens it; a missing file is opened at once when the mode creates files.
// A file to read is opened first, and tested and waited for only when
// that fails for a reason other than its absence: the open tells what the
// test would (a file held without sharing fails both), and most files are
// free. One to write is tested first, so that a file marked read-only is
// never written, even by a user the system would let write it.
PlatFile *g_open(const char *file_name, const char *open_mode, int access_mode,
                 int32_t time_out) {
  // Sharing "deny none" is how every POSIX open behaves already.
  (void)access_mode;
  OpenIntent intent = intent_of(open_mode);
  if (intent.mode == kAccessRead) {
    PlatFile *f = plat_open(file_name, open_mode);
    if (f != nullptr || errno == ENOENT || errno == ENOTDIR) return f;
  }
  AccessWait state = wait_for_access(file_name, intent.mode, time_out);
  if (state == kWaitAccessible || (state == kWaitMissing && intent.create)) {
    return plat_open(file_name, open_mode);
  }
  return nullptr;
}

// Opens file_name shared, with the configured wait.
PlatFile *open_shared(const char *file_name, const char *open_mode, int32_t time_out) {
  return g_open(file_name, open_mode, kShareDenyNone, time_out);
}

// Prints the reason on a line of its own.
void print_reason(int error_number) {
  plat_print("    Reason: %s.\n", plat_error_text(error_number));
}

// A line for the file in place, a line for the reason.
void print_unsynced(const char *path, int error_number) {
  plat_print("%s■ %s is in place, but its directory could not be synced to the disk!\n",
             plat_at_line_start() ? "" : "\n", path);
  print_reason(error_number);
}
