// The text console: standard output, and the progress percentage.
#pragma once

// State of one progress display.
struct PlatProgress {
  bool on_terminal;
  int last_shown;  // -1 before the first value
  int last_width;  // characters the last value took on screen
  int redraws;     // how many times the value was drawn
};

// Starts a progress display at the current cursor position.
void plat_progress_begin(PlatProgress *p);

// Shows percent: redrawn in place on a terminal, only when it changes;
// when standard output is not a terminal it is only remembered.
void plat_progress_show(PlatProgress *p, int percent);

// Ends the display: off a terminal the final value is written once.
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
