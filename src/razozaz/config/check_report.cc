#include "check_report.h"

#include <cstdarg>
#include <cstdio>

#include "config_info.h"
#include "console.h"

namespace {

// Formats a line into text; false when it does not fit. Every value in a
// line is a setting of at most 254 characters, so it always fits; should
// one not, it is said, not cut in silence.
bool format_line(char *text, size_t size, const char *fmt, va_list args) {
  int n = vsnprintf(text, size, fmt, args);
  return n >= 0 && static_cast<size_t>(n) < size;
}

constexpr size_t kLineSize = 2 * kTextSize + 200;

// Prints the formatted text as a status line; what names the line in the
// place of a text too long to print.
void print_status(const char *what, const char *fmt, va_list args) {
  char text[kLineSize];
  if (format_line(text, sizeof text, fmt, args))
    plat_print("■ %s\n", text);
  else
    plat_print("■ (a %s too long to print)\n", what);
}

}  // namespace

// Formats the problem into a line of its own and counts it.
void check_problem(CheckReport *report, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  print_status("problem", fmt, args);
  va_end(args);
  report->problems++;
}

// Formats the warning into a line of its own, uncounted.
void check_warning(const CheckReport *, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  print_status("warning", fmt, args);
  va_end(args);
}

// Formats the note into a line of its own, unless only problems are shown.
void check_note(const CheckReport *report, const char *fmt, ...) {
  if (report->quiet) return;
  char text[kLineSize];
  va_list args;
  va_start(args, fmt);
  bool fits = format_line(text, sizeof text, fmt, args);
  va_end(args);
  plat_print(fits ? "    %s\n" : "    (a line too long to print)\n", text);
}
