// One run at a time on a setup: a lock file that holds the id of the
// process that holds it. The lock is the system's own (flock, LockFileEx),
// so it goes when its holder ends, however it ends; the file stays.
#pragma once

// The lock file's name, in the temp directory of the setup.
constexpr char kPlatLockName[] = "razozaz.lck";

// Outcomes of an attempt to take the lock.
enum PlatLockResult {
  kLockTaken,   // this process holds it now
  kLockHeld,    // another holder has it
  kLockFailed,  // the file cannot be made or locked; errno says why
};

// The bytes the holder writes into the lock file: its id, padded, and a
// line end.
constexpr int kPlatLockTextSize = 21;

// A lock that may be held.
struct PlatSetupLock {
  int fd;  // the lock file's descriptor while held; -1 otherwise
};

// Tries once, without waiting, to take the lock of the file path, making
// the file when it is missing; once taken, writes this process's id into
// it. A link, a directory, a device or another user's file there is not
// taken (kLockFailed: ELOOP, EISDIR or EINVAL, EPERM). The lock holds only
// while nothing deletes the file.
PlatLockResult plat_lock_try(PlatSetupLock *lock, const char *path);

// Tells, as plat_lock_try would, whether the lock of the file path could
// be taken now, and lets go of it at once: nothing is made, written or
// kept. A missing file counts as free when its directory exists (the
// take would make it; errno ENOENT when the directory is missing).
PlatLockResult plat_lock_test(const char *path);

// The process id that the lock file path holds; 0 when there is none, or
// when that process ended (a run killed, or one that let go).
long plat_lock_holder(const char *path);

// Lets go of a held lock, its id blanked; the file stays for the next run.
void plat_lock_release(PlatSetupLock *lock);
