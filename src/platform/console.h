// The text console: standard output, the progress percentage, the log
// that every printed line also goes to, and the output a quiet run holds
// back until it knows its outcome.
#pragma once

#include <cstddef>

// State of one progress display.
struct PlatProgress {
  bool on_terminal;
  int last_shown;  // -1 before the first value
  int last_width;  // characters the last value took on screen
  int redraws;     // how many times the value was drawn
};

// Starts a progress display at the current cursor position; while output
// is held back it behaves as off a terminal.
void plat_progress_begin(PlatProgress *p);

// Shows percent: redrawn in place on a terminal, only when it changes;
// when standard output is not a terminal it is only remembered.
void plat_progress_show(PlatProgress *p, int percent);

// Ends the display: off a terminal the final value is written once; the
// log gets the final value alone, wherever the output goes.
void plat_progress_end(PlatProgress *p);

// Prints to standard output like printf. Messages are written in UTF-8,
// so the status glyph "■" reaches a terminal as it should.
void plat_print(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Writes out what standard output holds, so that a log shows every line
// printed before a wait while the wait lasts.
void plat_flush_stdout();

// Tells whether the text printed so far ends with a line end, so that a
// line that may come in the middle of another starts on a line of its own.
bool plat_at_line_start();

// Opens the log at path for appending: every line printed from now on is
// also written there, after the local date and time and the process id
// ("2026-12-25 06:20:04 [4711] "). A new or empty log is written in this
// system's form (kPlatLogInUtf16); one that holds text keeps the form it
// has. A link, a directory, a pipe or a device is not opened. False,
// after one status line naming the file, when it cannot be opened; the
// run goes on without a log.
bool plat_log_open(const char *path);

// Writes n bytes of UTF-8 text into out as UTF-16 little-endian, each
// line feed as CR LF: the log's form where kPlatLogInUtf16 holds. A byte
// that starts no UTF-8 character becomes '?'. 4 * n bytes of out are
// always enough; the bytes written, or -1 when they do not fit.
long plat_log_utf16(const char *text, size_t n, char *out, size_t size);

// Writes text (one line, its line end included) into the log as the
// run's last line, after ending a line left open, with the stamp of the
// local time: for a signal handler, so only async-signal-safe calls.
// Nothing when no log is open or the log is UTF-16.
void plat_log_last_line(const char *text, size_t n);

// Writes text as a line of its own to the log alone, not the console
// (a line printed in part is ended first); nothing when no log is open.
void plat_log_line(const char *text);

// Closes the log; a log that could not be written completely is reported
// once on the console.
void plat_log_close();

// Holds back everything printed from now on instead of writing it to
// standard output: in memory up to a bound, then in a temporary file.
void plat_console_hold();

// Ends holding: writes what was held to standard output when show is
// true, drops it otherwise. Nothing happens when nothing is held.
void plat_console_release(bool show);

// Tells whether output is held back now.
bool plat_console_holding();

// Tells whether what child programs print is to pass through the console
// layer: while output is held back or a log is open.
bool plat_console_takes_children();

// Writes n bytes that a child program printed as plat_print writes text:
// to standard output (or the held output) and to the log.
void plat_console_write(const char *text, size_t n);

// The bytes held back in memory before they go to a temporary file.
constexpr size_t kPlatHoldInMemory = 64 * 1024;
