#include "console.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

// Starts a display; whether it redraws depends on standard output.
void plat_progress_begin(PlatProgress *p) {
  p->on_terminal = isatty(STDOUT_FILENO) == 1;
  p->last_shown = -1;
  p->last_width = 0;
  p->redraws = 0;
}

// Draws percent over the value drawn before it.
static void draw(PlatProgress *p, int percent) {
  for (int i = 0; i < p->last_width; ++i) fputc('\b', stdout);
  int width = printf("%i%%", percent);
  p->last_width = width > 0 ? width : 0;
  p->redraws++;
  fflush(stdout);
}

// Shows percent in place on a terminal when it changed; else remembers it.
void plat_progress_show(PlatProgress *p, int percent) {
  if (percent == p->last_shown) return;
  if (p->on_terminal) draw(p, percent);
  p->last_shown = percent;
}

// Off a terminal, writes the final value once.
void plat_progress_end(PlatProgress *p) {
  if (!p->on_terminal && p->last_shown >= 0) draw(p, p->last_shown);
}

// Prints to standard output like printf.
void plat_print(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vprintf(fmt, args);
  va_end(args);
}
