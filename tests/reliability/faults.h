// Disk faults put into the platform's disk-call table, so that the real
// program meets a full disk, a failing close, rename or delete, an open
// that fails after the access test passed, or its own sudden death.
#pragma once

// The environment variable that the fault-injecting binary reads.
constexpr const char kFaultVariable[] = "RAZOZAZ_FAULT";

// Installs over the calls in plat_disk the fault that the text fault names:
//   write-fail-after=N         N bytes are written in all, then every write
//                              fails with ENOSPC (the write that crosses N
//                              writes its part up to N), as a full disk does;
//   close-fail                 closing a descriptor opened for writing fails
//                              with EIO (the descriptor is gone all the same);
//   rename-fail                every rename fails with EIO;
//   unlink-fail                every delete fails with EACCES;
//   open-fail-after-access=NAME
//                              opening a file whose path ends in NAME, from
//                              the start of one of its parts (NODEDIFF.133,
//                              temp/.razozaz-*), case-blind, fails with
//                              EACCES; a final '*' in NAME matches any rest;
//   held=NAME                  the access test and the open of a file whose
//                              path ends in NAME fail with EBUSY, as for a
//                              file that another program holds without
//                              sharing, so every open of it waits for the
//                              time-out;
//   change-copies-of=NAME      what a copy (a plain-file open) of a file
//                              whose path ends in NAME reads has its last
//                              byte but one of each read changed, as when
//                              another program rewrites the file meanwhile;
//   sync-fail=NAME             asking the disk to keep a file whose path ends
//                              in NAME (as for open-fail-after-access) fails
//                              with EIO;
//   dir-sync-fail=NAME         syncing a directory whose path ends in NAME
//                              (a final separator aside) fails with EIO;
//   clock=SECONDS              the clock reads as if set to SECONDS of the
//                              epoch when the run starts (and runs on);
//   kill-after-writes=N        the process kills itself with SIGKILL in place
//                              of its change to the disk number N + 1 (a
//                              write, a rename or a delete);
//   kill-at=KIND:N             the process kills itself with SIGKILL in place
//                              of its operation number N (from 1) of KIND:
//                              open, write, rename, delete (of a file), sync
//                              (of a file or a directory), truncate (an open
//                              that empties a file, or the giving back of
//                              space set aside past its end) or reserve (the
//                              setting aside of space).
// False, with nothing installed, when the text names no known fault.
bool install_fault(const char *fault);

// Installs the fault named by the environment variable, if it is set; false
// when it is set to something that is not a fault.
bool install_fault_from_environment();
