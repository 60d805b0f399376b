#include "shell.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "text.h"

// Runs one command line through the interpreter after flushing standard
// output, so that what was printed before stands before the child's own.
// While the console holds its output back or keeps a log, what the child
// prints goes through the console too: a quiet run stays quiet, and the
// log has the archiver's lines in their place.
int plat_run_command(const char *command_line) {
  PlatRunOutcome ran = plat_run_limited(command_line, {0, SIZE_MAX, nullptr});
  return ran.end == kRunExited ? ran.status : -1;
}

// Runs one command line within limits after flushing standard output.
PlatRunOutcome plat_run_limited(const char *command_line, const PlatRunLimits &limits) {
  fflush(stdout);
  PlatRunLimits bounds = limits;
  if (plat_console_takes_children()) bounds.sink = plat_console_write;
  PlatRunOutcome ran = plat_os_run(command_line, bounds);
  fflush(stdout);
  return ran;
}

namespace {

// Tells whether c is a letter or a digit.
bool is_alphanumeric(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Tells whether the interpreter takes c literally in any position of a
// word left unquoted. cmd.exe parts words at ',', ';' and '=' as well,
// and expands '%' everywhere.
bool is_plain(PlatShellKind shell, unsigned char c) {
  if (is_alphanumeric(c)) return true;
  return strchr(shell == kShellCmd ? "._/\\:@+-" : "._/:@%+=,-", c) != nullptr;
}

// Tells whether cmd.exe can take c literally between double quotes: it
// expands '%' there too, '!' where delayed expansion is on, and a quote or
// line end would end the quoted text.
bool cmd_can_quote(char c) { return strchr("%!\"\r\n", c) == nullptr; }

// Writes the n bytes of piece at out[*used]; false when they do not fit
// with a terminating zero after them.
bool put(char *out, size_t size, size_t *used, const char *piece, size_t n) {
  if (n >= size - *used) return false;
  memcpy(out + *used, piece, n);
  *used += n;
  out[*used] = '\0';
  return true;
}

// Quotes value for /bin/sh inside single quotes, where every character is
// literal but the quote itself, which is closed, escaped and reopened.
bool posix_inside(const char *value, char *out, size_t size, size_t *used) {
  for (const char *c = value; *c != '\0'; ++c) {
    bool ok = *c == '\'' ? put(out, size, used, "'\\''", 4) : put(out, size, used, c, 1);
    if (!ok) return false;
  }
  return true;
}

// Quotes value for cmd.exe inside double quotes, where every character it
// can quote is literal; a backslash run before the closing quote is
// doubled, so that a program reading its arguments the C runtime's way
// does not take the quote as part of the value.
bool cmd_inside(const char *value, char *out, size_t size, size_t *used, bool closes) {
  size_t n = strlen(value);
  size_t trailing = 0;
  while (closes && trailing < n && value[n - 1 - trailing] == '\\') ++trailing;
  if (!put(out, size, used, value, n)) return false;
  for (size_t i = 0; i < trailing; ++i)
    if (!put(out, size, used, "\\", 1)) return false;
  return true;
}

// Gives result, leaving out empty unless it is kQuoteDone.
PlatQuote finish(PlatQuote result, char *out, size_t size) {
  if (result != kQuoteDone && size > 0) out[0] = '\0';
  return result;
}

// Tells whether cmd.exe can take every character of value literally.
bool cmd_literal(const char *value) {
  for (const char *c = value; *c != '\0'; ++c)
    if (!cmd_can_quote(*c)) return false;
  return true;
}

}  // namespace

// Writes value as one word: unchanged when every byte is plain, else in
// the interpreter's quotes; an empty value becomes an empty quoted word so
// that it stays one argument.
PlatQuote plat_quote_for(PlatShellKind shell, const char *value, char *out, size_t size) {
  if (size == 0) return kQuoteTooLong;
  out[0] = '\0';
  if (shell == kShellCmd && !cmd_literal(value)) return kQuoteNotLiteral;
  bool plain = value[0] != '\0';
  for (const char *p = value; *p && plain; ++p) plain = is_plain(shell, static_cast<unsigned char>(*p));
  if (plain) return copy_text(out, size, value) ? kQuoteDone : kQuoteTooLong;
  const char *mark = shell == kShellCmd ? "\"" : "'";
  size_t used = 0;
  bool ok = put(out, size, &used, mark, 1) &&
            (shell == kShellCmd ? cmd_inside(value, out, size, &used, true)
                                : posix_inside(value, out, size, &used)) &&
            put(out, size, &used, mark, 1);
  return finish(ok ? kQuoteDone : kQuoteTooLong, out, size);
}

// Writes value for a place inside a quoted word.
PlatQuote plat_quote_inside_for(PlatShellKind shell, const char *value, char *out, size_t size) {
  if (size == 0) return kQuoteTooLong;
  out[0] = '\0';
  if (shell == kShellCmd && !cmd_literal(value)) return kQuoteNotLiteral;
  size_t used = 0;
  bool ok = shell == kShellCmd ? cmd_inside(value, out, size, &used, false)
                               : posix_inside(value, out, size, &used);
  return finish(ok ? kQuoteDone : kQuoteTooLong, out, size);
}

// Quotes value for the interpreter that runs here.
PlatQuote plat_shell_quote(const char *value, char *out, size_t size) {
  return plat_quote_for(kPlatShell, value, out, size);
}

// Quotes value for a place inside a word quoted for the interpreter here.
PlatQuote plat_shell_quote_inside(const char *value, char *out, size_t size) {
  return plat_quote_inside_for(kPlatShell, value, out, size);
}

// The character that opens a quoted word here.
char plat_shell_quote_mark() { return kPlatShell == kShellCmd ? '"' : '\''; }
