// The operating system's services other than the disk, which the OS file
// (posix.cc, win32.cc) provides beside the disk-call table.
#pragma once

#include <cstddef>

// The command interpreters whose quoting the shell layer knows.
enum PlatShellKind {
  kShellPosix,  // /bin/sh
  kShellCmd,    // cmd.exe
};

// The interpreter that runs command lines here.
extern const PlatShellKind kPlatShell;

// This process's number.
long plat_os_process_id();

// Tells whether no process of that number runs any more.
bool plat_os_process_gone(long pid);

// Sleeps for about ms milliseconds.
void plat_os_sleep_ms(int ms);

// Tells whether standard output is a terminal or console.
bool plat_os_stdout_is_console();

// Writes n bytes of UTF-8 text to standard output: as characters on a
// console, as the bytes themselves anywhere else.
void plat_os_write_stdout(const char *text, size_t n);

// Runs one command line through the interpreter and waits for it; the
// command's exit status, or -1 when it could not be run or was ended by a
// signal.
int plat_os_run(const char *command_line);

// Runs one command line as plat_os_run does, its standard output and
// standard error going to the open file descriptor fd.
int plat_os_run_into(const char *command_line, int fd);

// Writes the current directory, in UTF-8 with the platform's separators,
// into out of size bytes; false when it cannot be read or does not fit.
bool plat_os_current_dir(char *out, size_t size);

// Tells whether path names its place from a root (or, on Windows, a
// drive), not from the current directory.
bool plat_os_is_absolute(const char *path);

// Takes this process's exclusive lock of the open file fd (a descriptor
// of the disk table) without waiting: 0 when taken, 1 when another holder
// has it, -1 when it cannot be taken (errno says why). The system lets it
// go when fd is closed or the process ends, however it ends.
int plat_os_try_lock(int fd);

// Lets go of the lock that plat_os_try_lock took on fd.
void plat_os_unlock(int fd);
