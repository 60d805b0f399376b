// The raw disk calls under every file operation of the platform layer.
// They go through one table so that a test can make a write, a close, a
// rename, a delete or a sync fail part-way, as a full or failing disk
// would.
#pragma once

#include <sys/types.h>

struct PlatDisk {
  int (*open)(const char *path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void *buf, size_t n);
  ssize_t (*write)(int fd, const void *buf, size_t n);
  int (*close)(int fd);
  int (*rename)(const char *from, const char *to);
  int (*unlink)(const char *path);
  int (*sync)(int fd);
};

// The table in force; it starts out as the operating system's own calls.
extern PlatDisk plat_disk;

// Puts the operating system's own calls back into the table.
void plat_disk_reset();
