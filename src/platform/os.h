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
// console; anywhere else (a file, a pipe) in the form of
// plat_os_file_text.
void plat_os_write_stdout(const char *text, size_t n);

// Writes n bytes of UTF-8 text into out in the form that a text file of
// this system is read in: on POSIX unchanged; on Windows each line end as
// CR LF and each character in the OEM code page of the console (or of the
// system, without one), so that "type" shows "■" as the filled square, as
// it shows the output of cmd.exe and other console programs in the same
// log. A character the code page lacks becomes '?'. 2 * n bytes of out are
// always enough; the bytes written, or -1 when they do not fit.
long plat_os_file_text(const char *text, size_t n, char *out, size_t size);

// Runs one command line through the interpreter and waits for it; the
// command's exit status, or -1 when it could not be run or was ended by a
// signal.
int plat_os_run(const char *command_line);

// Writes the current directory, in UTF-8 with the platform's separators,
// into out of size bytes; false when it cannot be read or does not fit.
bool plat_os_current_dir(char *out, size_t size);

// Tells whether path names its place from a root (or, on Windows, a
// drive), not from the current directory.
bool plat_os_is_absolute(const char *path);
