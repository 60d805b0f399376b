#include "check_report.h"

#include <cstdarg>
#include <cstdio>

#include "config_info.h"
#include "console.h"

// Formats the problem into a line of its own and counts it.
void check_problem(CheckReport *report, const char *fmt, ...) {
  char text[2 * kTextSize + 200];
  va_list args;
  va_start(args, fmt);
  int n = vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  // Every value in a problem is a setting of at most 254 characters, so
  // the text always fits; should one not, it is said, not cut in silence.
  if (n < 0 || static_cast<size_t>(n) >= sizeof text)
    plat_print("■ (a problem too long to print)\n");
  else
    plat_print("■ %s\n", text);
  report->problems++;
}
