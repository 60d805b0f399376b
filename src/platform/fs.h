// File system operations with DOS meaning: access test, delete, rename.
#pragma once

// Results of the access test.
enum PlatAccess {
  kAccessOk = 0,       // the file exists and allows what was asked
  kAccessMissing = 1,  // the file, or a directory on its path, does not exist
  kAccessDenied = 2,   // not now, but it may allow it later: a file marked
                       // read-only under a write test, or one that another
                       // program holds (EBUSY, ETXTBSY; on Windows a sharing
                       // or lock violation)
  kAccessRefused = 3,  // the system refuses this user what was asked (no
                       // right to it, a name too long, a failing disk), which
                       // no wait changes; POSIX has no sharing modes, so
                       // there a file that cannot be read is refused
};

// Access test modes, as the DOS call numbers them.
constexpr int kAccessExists = 0;
constexpr int kAccessWrite = 2;
constexpr int kAccessRead = 4;
constexpr int kAccessReadWrite = 6;

// Tests a file for existence or access; read-only means "no write bits"
// (on Windows the read-only attribute), judged from the file itself so
// that it holds for root as well. A failed test leaves its reason in errno.
PlatAccess plat_access(const char *path, int mode);

// Deletes a file, found case-blind when the exact name is missing; 0 or -1.
int plat_remove(const char *path);

// Renames from (found case-blind) to to, replacing a file that already
// bears that name or one matching it case-blind; 0 or -1.
int plat_rename(const char *from, const char *to);

// Tells whether a regular file of that name (found case-blind) exists.
bool plat_file_exists(const char *path);

// The time of the last change of the file's content (found case-blind), in
// nanoseconds of the system's own epoch, for ordering files; -1 when it
// cannot be read.
long long plat_file_mtime(const char *path);

// What a directory entry is, its last component not followed if a link.
enum PlatEntryKind {
  kEntryMissing = 0,    // nothing of that name (or it cannot be described)
  kEntryRegular = 1,    // a regular file
  kEntryLink = 2,       // a symbolic link (on Windows a reparse point)
  kEntryDirectory = 3,  // a directory
  kEntryOther = 4,      // a pipe, a socket or a device
};

// Tells what path (found case-blind) is, without following a link.
PlatEntryKind plat_entry_kind(const char *path);
