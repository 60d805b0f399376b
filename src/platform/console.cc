#include "console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "disk.h"
#include "os.h"
#include "path.h"
#include "path_size.h"

namespace {

// The log: one descriptor opened for appending, and the line being built,
// which goes out whole in one write, so that runs sharing one log never
// split each other's lines.
struct Log {
  int fd = -1;
  char path[256] = "";
  char line[1024];
  size_t used = 0;
  size_t stamp_length = 0;  // where the line's stamp ends; 0: no line begun
  bool failed = false;  // a write failed; the log is closed and reported
  bool utf16 = false;   // the file is UTF-16 (kPlatLogInUtf16), not UTF-8
  char wide[4 * sizeof line];  // the line in UTF-16, when it goes out so
};
Log g_log;

// Output held back: in memory first, then in a temporary file.
struct Hold {
  bool on = false;
  char memory[kPlatHoldInMemory];
  size_t used = 0;
  FILE *spill = nullptr;
};
Hold g_hold;

// Seconds that the local clock is ahead of UTC, as the last log line's
// stamp found it: a last line written from a signal handler, where the
// time zone cannot be looked up, takes its time from it.
long long g_local_offset = 0;

// Notes the local clock's offset from UTC at now, which is local there.
void note_local_offset(time_t now, const struct tm &local) {
  const struct tm *utc = gmtime(&now);
  if (utc == nullptr) return;
  int days = local.tm_year != utc->tm_year ? (local.tm_year > utc->tm_year ? 1 : -1)
                                           : local.tm_yday - utc->tm_yday;
  g_local_offset = days * 86400LL + (local.tm_hour - utc->tm_hour) * 3600LL +
                   (local.tm_min - utc->tm_min) * 60LL;
}

// Writes the date, time and process id that start every line of the log.
void start_log_line() {
  time_t now = time(nullptr);
  struct tm local_time {};
  const struct tm *found = localtime(&now);
  if (found != nullptr) local_time = *found;
  note_local_offset(now, local_time);
  char stamp[64];
  size_t n = strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local_time);
  int length = snprintf(g_log.line, sizeof g_log.line, "%.*s [%ld] ", static_cast<int>(n), stamp,
                        plat_os_process_id());
  g_log.used = length > 0 && static_cast<size_t>(length) < sizeof g_log.line
                   ? static_cast<size_t>(length)
                   : 0;
}

// Tells the operator that the log fails. The line is shown even when a
// quiet run holds its output back: without it nothing would record the run.
void report_log_trouble(const char *what) {
  char message[400];
  int n = snprintf(message, sizeof message,
                   "■ Could not %s the log file %s (%s); the run goes on without it.\n", what,
                   g_log.path, strerror(errno));
  if (n > 0) plat_os_write_stdout(message, strlen(message));
}

// Tells the operator that the log names no plain file; the run writes none.
void report_log_refused() {
  char message[400];
  int n = snprintf(message, sizeof message,
                   "■ The log file %s is not a plain file (a link, a directory, a pipe or a "
                   "device); the run goes on without it.\n",
                   g_log.path);
  if (n > 0) plat_os_write_stdout(message, strlen(message));
}

// Reports once that the log cannot be written, and stops writing it.
void log_failed() {
  if (g_log.failed) return;
  g_log.failed = true;
  int saved = errno;
  if (g_log.fd >= 0) plat_disk.close(g_log.fd);
  g_log.fd = -1;
  errno = saved;
  report_log_trouble("write");
}

// Writes n bytes to the log; false, once reported, when they cannot be.
bool write_log(const char *bytes, size_t n) {
  size_t done = 0;
  while (done < n) {
    long long wrote = plat_disk.write(g_log.fd, bytes + done, n - done);
    if (wrote <= 0) {
      log_failed();
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// Writes the line built so far in the log's form, if it holds more than
// its stamp.
void flush_log_line(size_t stamp_length) {
  if (g_log.used <= stamp_length) return;
  if (!g_log.utf16) {
    write_log(g_log.line, g_log.used);
    return;
  }
  long n = plat_log_utf16(g_log.line, g_log.used, g_log.wide, sizeof g_log.wide);
  if (n > 0) write_log(g_log.wide, static_cast<size_t>(n));
}

// Decides the form of the log just opened at native: a file that holds
// text keeps its own (UTF-16 only after its byte-order mark); a new or
// empty one gets this system's, starting with the mark where that is
// UTF-16.
void choose_log_form(const char *native) {
  PlatFileInfo info{};
  if (!kPlatLogInUtf16 || plat_disk.file_info(g_log.fd, &info) != 0) return;
  if (info.size == 0) {
    g_log.utf16 = write_log("\xFF\xFE", 2);
    return;
  }
  int reader = plat_disk.open(native, kDiskRead | kDiskPlainFile);
  if (reader < 0) return;
  unsigned char mark[2] = {0, 0};
  g_log.utf16 = plat_disk.read(reader, mark, sizeof mark) == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
  plat_disk.close(reader);
}

// Appends text to the log line by line; an empty line is left out.
void log_text(const char *text, size_t n) {
  for (size_t i = 0; i < n && g_log.fd >= 0; ++i) {
    if (g_log.stamp_length == 0) {
      if (text[i] == '\n') continue;
      start_log_line();
      g_log.stamp_length = g_log.used;
    }
    if (g_log.used + 1 >= sizeof g_log.line) {
      // A line too long for the buffer goes out in pieces.
      flush_log_line(g_log.stamp_length);
      start_log_line();
    }
    g_log.line[g_log.used++] = text[i];
    if (text[i] == '\n') {
      flush_log_line(g_log.stamp_length);
      g_log.stamp_length = 0;
      g_log.used = 0;
    }
  }
}

}  // namespace

void plat_log_line(const char *text) {
  if (g_log.fd < 0) return;
  if (g_log.stamp_length != 0) log_text("\n", 1);
  log_text(text, strlen(text));
  log_text("\n", 1);
}

namespace {

// Moves what memory holds into the temporary file; false when none can be made.
bool spill_to_file() {
  g_hold.spill = tmpfile();
  if (g_hold.spill == nullptr) return false;
  if (fwrite(g_hold.memory, 1, g_hold.used, g_hold.spill) != g_hold.used) return false;
  g_hold.used = 0;
  return true;
}

// Keeps text back; when it can be kept nowhere, everything held is shown
// and the run prints as it goes from then on.
void hold_text(const char *text, size_t n) {
  if (g_hold.spill == nullptr && g_hold.used + n <= sizeof g_hold.memory) {
    memcpy(g_hold.memory + g_hold.used, text, n);
    g_hold.used += n;
    return;
  }
  if ((g_hold.spill != nullptr || spill_to_file()) &&
      fwrite(text, 1, n, g_hold.spill) == n)
    return;
  plat_console_release(true);
  plat_os_write_stdout(text, n);
}

// Writes text to the console, or keeps it back while output is held.
void console_text(const char *text, size_t n) {
  if (g_hold.on)
    hold_text(text, n);
  else
    plat_os_write_stdout(text, n);
}

// Writes text to the console and the log.
// Whether the last text printed ended its line.
bool g_at_line_start = true;

void print_text(const char *text, size_t n) {
  console_text(text, n);
  log_text(text, n);
  if (n > 0) g_at_line_start = text[n - 1] == '\n';
}

}  // namespace

// Starts a display; whether it redraws depends on standard output.
void plat_progress_begin(PlatProgress *p) {
  p->on_terminal = !g_hold.on && plat_os_stdout_is_console();
  p->last_shown = -1;
  p->last_width = 0;
  p->redraws = 0;
}

// Writes percent as the display shows it.
static int format_percent(int percent, char *value, size_t size) {
  int width = snprintf(value, size, "%i%%", percent);
  return width > 0 && static_cast<size_t>(width) < size ? width : 0;
}

// Draws percent over the value drawn before it.
static void draw(PlatProgress *p, int percent) {
  for (int i = 0; i < p->last_width; ++i) console_text("\b", 1);
  char value[16];
  int width = format_percent(percent, value, sizeof value);
  console_text(value, static_cast<size_t>(width));
  p->last_width = width;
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

// Off a terminal, writes the final value once; the log gets only that one.
void plat_progress_end(PlatProgress *p) {
  if (p->last_shown < 0) return;
  if (!p->on_terminal) draw(p, p->last_shown);
  char value[16];
  int width = format_percent(p->last_shown, value, sizeof value);
  log_text(value, static_cast<size_t>(width));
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
    print_text(small, static_cast<size_t>(length));
  } else if (length > 0) {
    size_t size = static_cast<size_t>(length) + 1;
    std::unique_ptr<char[]> large(new (std::nothrow) char[size]);
    if (large && vsnprintf(large.get(), size, fmt, again) == length)
      print_text(large.get(), static_cast<size_t>(length));
  }
  va_end(again);
}

// Writes out the buffered output.
void plat_flush_stdout() { fflush(stdout); }

// Tells whether the last text printed ended its line.
bool plat_at_line_start() { return g_at_line_start; }

// Decodes UTF-8 and writes each character as one or two UTF-16 units.
long plat_log_utf16(const char *text, size_t n, char *out, size_t size) {
  size_t used = 0;
  auto put = [&](unsigned long unit) {
    if (size - used < 2) return false;
    out[used++] = static_cast<char>(unit & 0xFF);
    out[used++] = static_cast<char>((unit >> 8) & 0xFF);
    return true;
  };
  static const unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < n;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    unsigned long code = length == 1 ? c : c & (0x7Fu >> length);
    bool valid = length > 0 && length <= n - i;
    for (size_t k = 1; valid && k < length; ++k) {
      unsigned char follow = static_cast<unsigned char>(text[i + k]);
      valid = (follow & 0xC0) == 0x80;
      code = code << 6 | (follow & 0x3Fu);
    }
    // Overlong forms and surrogates are no characters of UTF-8 either.
    if (valid && (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
      valid = false;
    if (!valid) {
      code = '?';
      length = 1;
    }
    bool fits = code == '\n'        ? put('\r') && put('\n')
                : code >= 0x10000 ? put(0xD800 + ((code - 0x10000) >> 10)) &&
                                        put(0xDC00 + ((code - 0x10000) & 0x3FF))
                                  : put(code);
    if (!fits) return -1;
    i += length;
  }
  return static_cast<long>(used);
}

// Opens the log for appending; the lines of a run follow those of earlier ones.
bool plat_log_open(const char *path) {
  plat_log_close();
  g_log = Log();
  snprintf(g_log.path, sizeof g_log.path, "%s", path);
  // The log is found as every other file is: in native form, case-blind.
  char native[kPlatPathSize];
  if (!plat_resolve(path, native, sizeof native)) {
    errno = ENAMETOOLONG;
    report_log_trouble("open");
    return false;
  }
  // A link is not followed and only a regular file is taken, so that the
  // log never writes outside the file named, nor waits for a reader.
  g_log.fd = plat_disk.open(native, kDiskWrite | kDiskCreate | kDiskAppend | kDiskPlainFile);
  if (g_log.fd < 0) {
    if (errno == ELOOP || errno == EINVAL || errno == EISDIR)
      report_log_refused();
    else
      report_log_trouble("open");
    return false;
  }
  choose_log_form(native);
  return g_log.fd >= 0;
}

// Ends a line left open, then closes the log.
void plat_log_close() {
  if (g_log.fd < 0) return;
  if (g_log.stamp_length != 0) log_text("\n", 1);
  if (g_log.fd >= 0 && plat_disk.close(g_log.fd) != 0) {
    g_log.fd = -1;
    log_failed();
  }
  g_log.fd = -1;
  g_log.stamp_length = 0;
}

// Children print through here while output is held or logged.
bool plat_console_takes_children() { return g_hold.on || g_log.fd >= 0; }

// Passes a child's text on like the utility's own.
void plat_console_write(const char *text, size_t n) { print_text(text, n); }

// From now on output is kept back.
void plat_console_hold() {
  fflush(stdout);
  g_hold.on = true;
}

bool plat_console_holding() { return g_hold.on; }

// Shows or drops what was held, and prints as it goes from then on.
void plat_console_release(bool show) {
  if (!g_hold.on) return;
  g_hold.on = false;
  if (show) plat_os_write_stdout(g_hold.memory, g_hold.used);
  g_hold.used = 0;
  if (g_hold.spill == nullptr) return;
  if (show && fflush(g_hold.spill) == 0 && fseek(g_hold.spill, 0, SEEK_SET) == 0) {
    char block[4096];
    size_t n = 0;
    while ((n = fread(block, 1, sizeof block, g_hold.spill)) > 0) plat_os_write_stdout(block, n);
  }
  fclose(g_hold.spill);
  g_hold.spill = nullptr;
}

namespace {

// Writes n bytes to fd as far as the disk takes them; what fails is left.
void write_all(int fd, const char *bytes, size_t n) {
  size_t done = 0;
  while (done < n) {
    long long wrote = plat_disk.write(fd, bytes + done, n - done);
    if (wrote <= 0) return;
    done += static_cast<size_t>(wrote);
  }
}

// Writes the number n with at least width digits at out; the count written.
size_t put_digits(long long n, int width, char *out) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && count < static_cast<int>(sizeof digits));
  while (count < width) digits[count++] = '0';
  for (int i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
  return static_cast<size_t>(count);
}

// Writes the stamp of a log line for the local time of seconds since the
// epoch at out, from the calendar alone; the count written.
size_t put_stamp(long long seconds, char *out) {
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days to year, month and day of the proleptic Gregorian calendar.
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  long long day = doy - (153 * mp + 2) / 5 + 1;
  long long month = mp < 10 ? mp + 3 : mp - 9;
  long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  const long long parts[] = {year, month, day, rest / 3600, rest / 60 % 60, rest % 60};
  const char after[] = "-- ::";
  size_t n = 0;
  for (int i = 0; i < 6; ++i) {
    n += put_digits(parts[i], i == 0 ? 4 : 2, out + n);
    if (i < 5) out[n++] = after[i];
  }
  return n;
}

}  // namespace

// Ends the log's open line and writes text as a line of its own, with
// only async-signal-safe calls.
void plat_log_last_line(const char *text, size_t n) {
  if (g_log.fd < 0 || g_log.utf16) return;
  if (g_log.stamp_length != 0 && g_log.used > g_log.stamp_length &&
      g_log.used < sizeof g_log.line) {
    g_log.line[g_log.used++] = '\n';
    write_all(g_log.fd, g_log.line, g_log.used);
  }
  char line[sizeof g_log.line];
  size_t used = put_stamp(static_cast<long long>(time(nullptr)) + g_local_offset, line);
  line[used++] = ' ';
  line[used++] = '[';
  used += put_digits(plat_os_process_id(), 1, line + used);
  line[used++] = ']';
  line[used++] = ' ';
  if (n > sizeof line - used) n = sizeof line - used;
  memcpy(line + used, text, n);
  write_all(g_log.fd, line, used + n);
}
