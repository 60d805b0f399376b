// The raw disk calls under every file operation of the platform layer.
// They go through one table so that a test can make a write, a close, a
// rename, a delete or a sync fail part-way, as a full or failing disk
// would. The operating system's file (posix.cc, win32.cc) fills it; a
// failing call returns -1 (null for open_dir) and leaves the reason in
// errno, with the C library's numbers (ENOENT, EEXIST, EXDEV, ...).
#pragma once

#include <cstddef>

// What an open asks for.
enum PlatOpenFlag : unsigned {
  kDiskRead = 1,        // the descriptor reads
  kDiskWrite = 2,       // the descriptor writes
  kDiskCreate = 4,      // a missing file is created
  kDiskTruncate = 8,    // an existing file is emptied
  kDiskAppend = 16,     // every write goes to the end of the file
  kDiskExclusive = 32,  // with kDiskCreate: fails with EEXIST when the name is taken
  kDiskPlainFile = 64,  // only a regular file that is no link: a link fails with
                        // ELOOP, a pipe or device with EINVAL, and neither is
                        // waited for
};

// Where a seek counts from.
enum PlatSeekFrom { kSeekStart, kSeekCurrent, kSeekEnd };

// What the disk tells of a file or directory.
struct PlatFileInfo {
  bool is_directory;
  bool is_regular;
  bool is_hidden;   // marked hidden or system (never on POSIX, where a dot hides)
  bool read_only;   // no write bits, or the read-only attribute
  long long size;
  unsigned long long device;  // with file_id, tells one file from another
  unsigned long long file_id;
  long long changed_ns;  // when the content last changed, in nanoseconds of
                         // the system's own epoch: for ordering files only
  bool is_link;          // a symbolic link (or reparse point), described itself
  unsigned mode;         // the permission bits (07777 on POSIX; 0 on Windows)
  bool is_mine;          // owned by this process's user (always on Windows,
                         // where a file takes the rights of its directory)
};

// One directory listing in progress; what it holds is the OS file's own.
struct PlatDirList;

// What a listing tells of its entry's kind, where the system tells it.
enum PlatListedKind {
  kListedUnknown = 0,     // it does not say, or the entry is a link: describe it
  kListedRegular = 1,     // a regular file, no link, not marked hidden or system
  kListedNotRegular = 2,  // a directory, a device, a pipe, a socket, or a file
                          // marked hidden or system
};

struct PlatDisk {
  int (*open)(const char *path, unsigned flags);
  long long (*read)(int fd, void *buf, size_t n);
  long long (*write)(int fd, const void *buf, size_t n);
  int (*close)(int fd);
  // Renames from to to, replacing a file that bears that name.
  int (*rename)(const char *from, const char *to);
  int (*unlink)(const char *path);
  // Asks the disk to keep what was written to fd.
  int (*sync)(int fd);
  // Moves the position of fd; the new position, or -1.
  long long (*seek)(int fd, long long offset, PlatSeekFrom from);
  int (*file_info)(int fd, PlatFileInfo *info);
  // A link is followed, or with follow_links false described itself; a
  // missing file or directory on the path fails with ENOENT or ENOTDIR.
  int (*path_info)(const char *path, bool follow_links, PlatFileInfo *info);
  // Tells whether this process may read (kDiskRead) and write (kDiskWrite)
  // the file: 0, or -1.
  int (*access)(const char *path, unsigned want);
  PlatDirList *(*open_dir)(const char *path);
  // The next entry's name, valid until the next call; null at the end.
  const char *(*read_dir)(PlatDirList *d);
  void (*close_dir)(PlatDirList *d);
  // Sets disk space aside for the first bytes bytes of fd without changing
  // its size, so that writing them need not look for space; with bytes 0
  // gives back what is set aside past the end of the file. 0, or -1 where
  // the system cannot (EOPNOTSUPP), and nothing changed.
  int (*reserve)(int fd, long long bytes);
  // Makes a directory that only this user may enter.
  int (*make_dir)(const char *path);
  // Removes an empty directory.
  int (*remove_dir)(const char *path);
  // Narrows the permission bits of fd to mode (nothing on Windows, where
  // a new file takes the rights of its directory).
  int (*set_mode)(int fd, unsigned mode);
  // Sets the time of the last change of the file path, a link not
  // followed, to changed_ns as file_info gives it.
  int (*set_times)(const char *path, long long changed_ns);
  // Asks the disk to keep the entries of the directory path (a rename in
  // it), where the system can be asked; 0 where it keeps them anyway.
  int (*sync_dir)(const char *path);
  // What the listing told of the kind of the entry read_dir gave last.
  PlatListedKind (*listed_kind)(PlatDirList *d);
};

// The table in force; it starts out as the operating system's own calls.
extern PlatDisk plat_disk;

// Puts the operating system's own calls back into the table.
void plat_disk_reset();

// The operating system's own calls, for a wrapper that ends in them.
const PlatDisk &plat_system_disk();
