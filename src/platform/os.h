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

// The exit status with which that interpreter says that it found no
// program of a command: 127 for /bin/sh, 9009 for cmd.exe.
extern const int kPlatNotFoundStatus;

// Room for a command line with its terminating zero: enough for the
// longest that either interpreter is given here.
constexpr size_t kPlatCommandSize = 8192;

// The longest command line run here, in characters (below
// kPlatCommandSize): 8191, what cmd.exe takes; on POSIX, whose /bin/sh
// takes far more, 2047, eight times the longest path a setting holds. A
// template's line with both values at that length stays far below either
// unless the values hold many quotes, which /bin/sh's quoting writes as
// four characters each.
extern const size_t kPlatCommandMost;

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

// Writes n bytes to standard output exactly as they are.
void plat_os_write_stdout_bytes(const void *bytes, size_t n);

// The directory for temporary files when the environment names none,
// with its final separator (empty: the current directory).
extern const char kPlatOsTempDir[];

// The bounds of a command run by plat_os_run.
struct PlatRunLimits {
  int time_limit_s;   // seconds it may run; 0 or less: no limit
  size_t output_cap;  // bytes of its output passed on
  // Where its output goes; null: standard output.
  void (*sink)(const char *text, size_t n);
};

// How a command run by plat_os_run ended.
enum PlatRunEnd {
  kRunExited = 0,      // it ended by itself, with status
  kRunNotStarted = 1,  // the interpreter could not be started
  kRunSignalled = 2,   // a signal ended it
  kRunTimedOut = 3,    // it ran past the time limit and was ended
};

struct PlatRunOutcome {
  PlatRunEnd end;
  int status;       // the exit status (0 to 255) when end is kRunExited
  bool output_cut;  // it wrote more than the cap; the rest was dropped
};

// Runs one command line through the interpreter, with the null device as
// its standard input and its standard output and error read through a
// pipe and passed on to standard output up to limits.output_cap bytes; a
// command, and what it started, still running at the time limit is ended.
PlatRunOutcome plat_os_run(const char *command_line, const PlatRunLimits &limits);

// Makes SIGTERM, SIGINT and SIGHUP end the command that plat_os_run runs,
// with all it started, and then this process with exit code 128 + the
// signal, after one status line on standard output, which goes to
// last_line too (from the signal handler). Windows has no such signals: a
// process that is ended there takes its command's job object with it.
void plat_os_end_on_signals(void (*last_line)(const char *text, size_t n));

// Opens standard input, output and error on the null device where they are
// closed, so that no file opened later takes their numbers and receives
// the console's lines. Nothing on Windows, whose files have no such numbers.
void plat_os_open_standard_descriptors();

// Writes n bytes of UTF-8 text into out in the form that a text file of
// this system is read in: on POSIX unchanged; on Windows each line end as
// CR LF and each character in the OEM code page of the console (or of the
// system, without one), so that "type" shows "■" as the filled square, as
// it shows the output of cmd.exe and other console programs in the same
// log. A character the code page lacks becomes '?'. 2 * n bytes of out are
// always enough; the bytes written, or -1 when they do not fit.
long plat_os_file_text(const char *text, size_t n, char *out, size_t size);

// Tells whether the file system here finds a name whatever its case
// (Windows), so that no directory need be searched for one.
extern const bool kPlatFindsNamesCaseBlind;

// Tells whether a new log file is written here in UTF-16 (little-endian,
// after a byte-order mark, each line ending CR LF), the form that both
// "type" and Notepad read on Windows; false on POSIX, where it is UTF-8.
extern const bool kPlatLogInUtf16;

// Writes the current directory, in UTF-8 with the platform's separators,
// into out of size bytes; false when it cannot be read or does not fit.
bool plat_os_current_dir(char *out, size_t size);

// Writes the path of this program's own file, in UTF-8 with the
// platform's separators, into out of size bytes; false when it cannot be
// read or does not fit.
bool plat_os_program_file(char *out, size_t size);

// Sets the environment variable name to value (UTF-8) for this process
// and every program it starts; false when it cannot be set.
bool plat_os_set_env(const char *name, const char *value);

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
