#include "run_lock.h"

#include <cerrno>
#include <cstddef>

#include "clock.h"
#include "config_info.h"
#include "console.h"
#include "error_text.h"
#include "exit_codes.h"
#include "path.h"
#include "path_size.h"
#include "text.h"

namespace {

// Pause between two attempts: a run waited for ends within seconds.
constexpr int kPollMs = 50;

// Names the run that holds the lock file path, as "run 4711", into out;
// "another program" when no live run of razozaz left its id there (one
// that let go blanks it; a killed one is gone), or while it is written.
void name_holder(const char *path, char *out, size_t size) {
  long holder = plat_lock_holder(path);
  if (holder <= 0 || !format_text(out, size, "run %ld", holder))
    copy_text(out, size, "another program");
}

// Says why the lock file cannot be used: a link, a directory, a device or
// another user's file in its place is never written through.
void say_lock_failed(const char *path, int reason) {
  if (reason == ELOOP || reason == EINVAL || reason == EISDIR)
    plat_print("■ The lock file %s is not a plain file (a link, a directory or a device); "
               "remove it. This run changed nothing.\n",
               path);
  else if (reason == EPERM)
    plat_print("■ The lock file %s belongs to another user; remove it. This run changed "
               "nothing.\n",
               path);
  else
    plat_print("■ Could not make the lock file %s: %s!\n", path, plat_error_text(reason));
}

// Says, before the wait, what is waited for and who holds it, and writes
// it out so that a log shows it while the wait lasts.
void say_waiting(const char *path, int32_t time_out) {
  char holder[32];
  name_holder(path, holder, sizeof holder);
  if (time_out > 0)
    plat_print("■ Waiting up to %d seconds for %s, which %s holds...\n",
               static_cast<int>(time_out), path, holder);
  else
    plat_print("■ Waiting without limit for %s, which %s holds...\n", path, holder);
  plat_flush_stdout();
}

// Writes the lock file's path into path (kPlatPathSize bytes): found as
// every other file of the setup, in native form and case-blind, so that
// TempDirectory=sub\tmp puts it inside sub/tmp/. False after a status
// line when it does not fit.
bool lock_path(const ConfigInfo &settings, char *path) {
  char written[kTextSize];
  if (format_text(written, sizeof written, "%s%s", settings.TempDirectory, kPlatLockName) &&
      plat_resolve(written, path, kPlatPathSize))
    return true;
  plat_print("■ Name too long for a path (over 254 characters): %s%s\n", settings.TempDirectory,
             kPlatLockName);
  return false;
}

// Says why the lock cannot be taken; the exit code that says so. A temp
// directory that does not exist is a mistake of the settings.
int lock_failed(const char *path) {
  int reason = errno;
  say_lock_failed(path, reason);
  return reason == ENOENT || reason == ENOTDIR ? kExitNoIni : kExitNotWritten;
}

}  // namespace

// Tries the lock, and while another run holds it tries again until the
// time-out has passed: the time-out rule of the shared open.
int take_run_lock(const ConfigInfo &settings, RunLock *run_lock) {
  char path[kPlatPathSize];
  if (!lock_path(settings, path)) return kExitNotWritten;
  const int32_t time_out = settings.SharedFileTimeOut;
  const long long start_time = plat_clock_seconds();
  bool said = false;
  for (;;) {
    PlatLockResult result = plat_lock_try(&run_lock->lock, path);
    if (result == kLockTaken) return kExitOk;
    if (result == kLockFailed) return lock_failed(path);
    if (time_out > 0 && plat_clock_seconds() - start_time > time_out) break;
    if (!said) say_waiting(path, time_out);
    said = true;
    plat_sleep_ms(kPollMs);
  }
  long holder = plat_lock_holder(path);
  if (holder > 0)
    plat_print("■ Another run, process %ld, holds this setup (%s); this run changed nothing.\n",
               holder, path);
  else
    plat_print("■ Another program holds the lock of this setup (%s); this run changed "
               "nothing.\n",
               path);
  return kExitSetupHeld;
}

int probe_run_lock(const ConfigInfo &settings, long *holder) {
  char path[kPlatPathSize];
  *holder = 0;
  if (!lock_path(settings, path)) return kExitNotWritten;
  PlatLockResult result = plat_lock_test(path);
  if (result == kLockTaken) return kExitOk;
  if (result == kLockFailed) return errno == ENOENT || errno == ENOTDIR ? kExitNoIni : kExitNotWritten;
  *holder = plat_lock_holder(path);
  return kExitSetupHeld;
}

// The lock is tried and let go at once, as a run would take it.
int test_run_lock(const ConfigInfo &settings) {
  char path[kPlatPathSize];
  if (!lock_path(settings, path)) return kExitNotWritten;
  PlatLockResult result = plat_lock_test(path);
  if (result == kLockTaken) return kExitOk;
  if (result == kLockFailed) return lock_failed(path);
  char holder[32];
  name_holder(path, holder, sizeof holder);
  if (settings.SharedFileTimeOut > 0)
    plat_print("■ The lock %s is held by %s now; a run would wait up to %d seconds for it, "
               "then end with 11.\n",
               path, holder, static_cast<int>(settings.SharedFileTimeOut));
  else
    plat_print("■ The lock %s is held by %s now; a run would wait for it without limit.\n", path,
               holder);
  return kExitSetupHeld;
}
