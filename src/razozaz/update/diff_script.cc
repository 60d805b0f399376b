#include "diff_script.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "config_info.h"
#include "line_read.h"

// The count of the text up to its end.
int32_t read_count(const char *text) { return read_count_in(text, strlen(text)); }

// Skips white space, takes one sign and the digits after it.
int32_t read_count_in(const char *text, size_t length) {
  const char *p = text;
  const char *end = text + length;
  while (p != end && isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  // One more than INT32_MAX, so that the most negative count is kept too.
  const int64_t limit = int64_t{INT32_MAX} + 1;
  int64_t value = 0;
  while (p != end && *p >= '0' && *p <= '9') {
    if (value < limit) value = value * 10 + (*p - '0');
    ++p;
  }
  if (value > limit) value = limit;
  if (negative) return static_cast<int32_t>(-value);
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// The share of the list read so far, in whole percent; an empty list has
// nothing to divide by and shows 0.
static int percent_read(PlatFile *nl, long long list_size) {
  if (list_size <= 0) return 0;
  double share = static_cast<double>(plat_tell(nl)) / static_cast<double>(list_size);
  return static_cast<int>(share * 100);
}

// The least position of the list at which percent_read may give more
// than percent: where the exact share reaches the next whole percent,
// less a byte for the rounding of percent_read, which is far smaller.
static long long next_percent_at(int percent, long long list_size) {
  if (list_size <= 0) return INT64_MAX;
  return (static_cast<long long>(percent) + 1) * list_size / 100 - 1;
}

// Tells whether the old list has been read to the end of its text. What
// may follow that end (a 0x1A and whatever stands after it) is no part of
// the list, so its bytes must not keep the display below 100%. Reads one
// byte at most; the list is not read again after the script.
static bool list_consumed(PlatFile *nl) {
  char next;
  return plat_read(nl, &next, 1) == 0;
}

// Moves count lines of the file a command reads. A count larger than the
// lines left ends with that file: the missing lines would write nothing.
static ScriptEnd run_command(char letter, int32_t count, PlatFile *nl, PlatFile *nd,
                             PlatFile *nnl) {
  PlatFile *from = letter == 'A' ? nd : nl;
  PlatFile *to = letter == 'D' ? nullptr : nnl;
  if (move_lines(from, to, count) == kLineWriteFailed) return kScriptWriteFailed;
  return kScriptDone;
}

// Tells whether letter starts a command line.
static bool is_command(char letter) { return letter == 'A' || letter == 'C' || letter == 'D'; }

// Reads command after command until the diff ends or a line is no command.
// A command line that lies whole in the diff's buffer is read there; one
// across its end, and a line that is no command, are read as text.
ScriptEnd apply_script(PlatFile *nl, PlatFile *nd, PlatFile *nnl, long long list_size,
                       PlatProgress *progress) {
  char line[kTextSize];
  // The share is worked out again only once the list is read far enough
  // for it to have changed.
  int percent = percent_read(nl, list_size);
  long long recount_at = next_percent_at(percent, list_size);
  plat_progress_show(progress, percent);
  for (;;) {
    if (plat_tell(nl) >= recount_at) {
      percent = percent_read(nl, list_size);
      recount_at = next_percent_at(percent, list_size);
      plat_progress_show(progress, percent);
    }
    size_t length = 0;
    const char *peeked = plat_peek_line(nd, &length);
    if (peeked != nullptr && is_command(peeked[0])) {
      char letter = peeked[0];
      int32_t count = read_count_in(peeked + 1, length - 1);
      plat_take_line(nd, length);
      if (run_command(letter, count, nl, nd, nnl) == kScriptWriteFailed)
        return kScriptWriteFailed;
      continue;
    }
    if (plat_gets(nd, line, sizeof line) == nullptr) {
      if (list_consumed(nl)) plat_progress_show(progress, 100);
      return kScriptDone;
    }
    bool whole = piece_ends_line(line, strlen(line));
    char letter = line[0];
    if (!is_command(letter)) {
      plat_print("■ Error in diff file: %s", line);
      if (!whole) print_rest_of_line(nd);
      plat_print("\n");
      return kScriptDone;
    }
    int32_t count = read_count(line + 1);
    // A command line longer than the buffer is still one command line.
    if (!whole) move_line(nd, nullptr);
    if (run_command(letter, count, nl, nd, nnl) == kScriptWriteFailed)
      return kScriptWriteFailed;
  }
}
