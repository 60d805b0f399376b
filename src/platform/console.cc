#include "console.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "os.h"

// Whether the last text printed ended its line.
static bool g_at_line_start = true;

// Starts a display; whether it redraws depends on standard output.
void plat_progress_begin(PlatProgress *p) {
  p->on_terminal = plat_os_stdout_is_console();
  p->last_shown = -1;
  p->last_width = 0;
  p->redraws = 0;
}

// Draws percent over the value drawn before it.
static void draw(PlatProgress *p, int percent) {
  for (int i = 0; i < p->last_width; ++i) plat_os_write_stdout("\b", 1);
  char value[16];
  int width = snprintf(value, sizeof value, "%i%%", percent);
  if (width > 0 && static_cast<size_t>(width) < sizeof value) {
    plat_os_write_stdout(value, static_cast<size_t>(width));
    p->last_width = width;
  } else {
    p->last_width = 0;
  }
  p->redraws++;
  g_at_line_start = false;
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

// Formats like printf into a buffer on the stack, or on the heap for a
// text that does not fit there, and writes it whole.
void plat_print(const char *fmt, ...) {
  char small[1024];
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  int length = vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
    plat_os_write_stdout(small, static_cast<size_t>(length));
    if (length > 0) g_at_line_start = small[length - 1] == '\n';
  } else if (length > 0) {
    size_t size = static_cast<size_t>(length) + 1;
    std::unique_ptr<char[]> large(new (std::nothrow) char[size]);
    if (large && vsnprintf(large.get(), size, fmt, again) == length) {
      plat_os_write_stdout(large.get(), static_cast<size_t>(length));
      g_at_line_start = large[static_cast<size_t>(length) - 1] == '\n';
    }
  }
  va_end(again);
}

// Writes out the buffered output.
void plat_flush_stdout() { fflush(stdout); }

// Tells whether the last text printed ended its line.
bool plat_at_line_start() { return g_at_line_start; }
