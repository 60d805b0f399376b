// The tally of --check: each problem is one status line, counted.
#pragma once

struct CheckReport {
  int problems;
  bool quiet;  // only the problems are printed, for a run
};

// Prints one line of what was read (an indented line and a line end)
// unless the report is quiet.
void check_note(const CheckReport *report, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Prints one problem as a status line ("■ " and the formatted text, then a
// line end) and counts it.
void check_problem(CheckReport *report, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Prints one warning as a status line ("■ Warning: " and the formatted
// text, then a line end) unless the report is quiet: something that may
// fail a run later, but not this setup as a whole.
void check_warning(const CheckReport *report, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Prints one warning as a status line ("■ " and the formatted text), in a
// quiet report too, without counting it: the run goes on without what it
// names, and says so.
void check_run_warning(const CheckReport *report, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
