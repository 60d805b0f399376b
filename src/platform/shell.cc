#include "shell.h"

#include <cstdio>
#include <cstring>

#include "os.h"
#include "text.h"

// Runs one command line through the interpreter after flushing standard
// output, so that what was printed before stands before the child's own.
int plat_run_command(const char *command_line) {
  fflush(stdout);
  return plat_os_run(command_line);
}

// Tells whether the shell takes c literally in any position of a word.
static bool is_plain(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         strchr("._/:@%+=,-", c) != nullptr;
}

// Writes value as one shell word: unchanged when every byte is plain,
// else in single quotes, where each ' becomes '\'' (close, escaped quote,
// reopen); an empty value becomes '' so that it stays one argument.
bool plat_shell_quote(const char *value, char *out, size_t size) {
  bool plain = value[0] != '\0';
  for (const char *p = value; *p && plain; ++p) plain = is_plain(static_cast<unsigned char>(*p));
  if (plain) return copy_text(out, size, value);
  size_t needed = 3;  // the two quotes and the terminating zero
  for (const char *p = value; *p; ++p) needed += *p == '\'' ? 4 : 1;
  if (needed > size) {
    if (size > 0) out[0] = '\0';
    return false;
  }
  char *q = out;
  *q++ = '\'';
  for (const char *p = value; *p; ++p) {
    if (*p == '\'') {
      memcpy(q, "'\\''", 4);
      q += 4;
    } else {
      *q++ = *p;
    }
  }
  *q++ = '\'';
  *q = '\0';
  return true;
}
