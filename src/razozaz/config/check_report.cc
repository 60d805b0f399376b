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

// Prints the formatted line after lead, or what stands for one too long.
void print_line(const char *lead, const char *fmt, va_list args) {
  char text[kLineSize];
  if (format_line(text, sizeof text, fmt, args))
    plat_print("%s%s\n", lead, text);
  else
    plat_print("%s(a line too long to print)\n", lead);
}

}  // namespace

// Formats the problem into a line of its own and counts it.
void check_problem(CheckReport *report, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  print_line("■ ", fmt, args);
  va_end(args);
  report->problems++;
}

// Formats the note into a line of its own, unless only problems are shown.
void check_note(const CheckReport *report, const char *fmt, ...) {
  if (report->quiet) return;
  va_list args;
  va_start(args, fmt);
  print_line("    ", fmt, args);
  va_end(args);
}

// Formats the warning into a status line, unless only problems are shown.
void check_warning(const CheckReport *report, const char *fmt, ...) {
  if (report->quiet) return;
  va_list args;
  va_start(args, fmt);
  print_line("■ Warning: ", fmt, args);
  va_end(args);
}

// Formats the warning into a status line of its own, quiet report or not.
void check_run_warning(const CheckReport *, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  print_line("■ ", fmt, args);
  va_end(args);
}
