#include "template.h"

#include <cstring>

#include "config_info.h"
#include "path.h"
#include "shell.h"
#include "text.h"

namespace {

// Copies a path into out in its native form, so that a DOS-style setting
// with '\' reaches the archiver as the directory it names.
bool native_value(const char *value, char *out, size_t size) {
  if (!copy_text(out, size, value)) return false;
  plat_native_path(out);
  return true;
}

// Writes value as one word for the interpreter: quoted where needed. An
// empty value stays empty text, so an empty directory setting means the
// current directory.
PlatQuote quote_value(const char *value, char *out, size_t size) {
  if (value[0] == '\0') return copy_text(out, size, "") ? kQuoteDone : kQuoteTooLong;
  return plat_shell_quote(value, out, size);
}

// The result of a build whose quoting failed.
CommandBuild quote_failure(PlatQuote quoted) {
  return quoted == kQuoteNotLiteral ? kCommandNotLiteral : kCommandTooLong;
}

// Writes text with the two characters of the mark at offset at replaced by
// piece into out; false when the result does not fit.
bool splice(const char *text, size_t at, const char *piece, char *out, size_t size) {
  return format_text(out, size, "%.*s%s%s", static_cast<int>(at), text, piece,
                     text + at + 2);
}

// The quotes a scan of a template stands in.
enum QuoteState { kBare, kInSingle, kInDouble };

// Tells whether text starts with a placeholder.
bool at_mark(const char *text) {
  return strncmp(text, kSourceMark, 2) == 0 || strncmp(text, kDestinationMark, 2) == 0;
}

// Tells whether the escape character takes next literally in state: for
// /bin/sh anything outside quotes and $ ` " \ inside double quotes; for
// cmd.exe anything outside quotes.
bool escapes_here(PlatShellKind shell, QuoteState state, char next) {
  if (shell == kShellCmd) return state == kBare;
  if (state == kBare) return true;
  return state == kInDouble && strchr("$`\"\\", next) != nullptr;
}

}  // namespace

// Follows the interpreter's quotes through the template: a placeholder
// meets them only where the state is not bare. An escape character takes
// the next one literally, except in /bin/sh's single quotes.
TemplateQuoting template_quoting(PlatShellKind shell, const char *command_template) {
  QuoteState state = kBare;
  for (const char *c = command_template; *c != '\0'; ++c) {
    if (at_mark(c)) {
      if (state != kBare) return kMarkQuoted;
      ++c;
      continue;
    }
    char escape = shell == kShellCmd ? '^' : '\\';
    bool escapes = *c == escape && c[1] != '\0' && escapes_here(shell, state, c[1]);
    if (escapes) {
      // An escaped placeholder's value would open with a literal quote.
      if (at_mark(c + 1)) return kMarkQuoted;
      ++c;
    } else if (*c == '"' && state != kInSingle) {
      state = state == kInDouble ? kBare : kInDouble;
    } else if (*c == '\'' && shell == kShellPosix && state != kInDouble) {
      state = state == kInSingle ? kBare : kInSingle;
    }
  }
  return state == kBare ? kMarksBare : kQuoteLeftOpen;
}

// Builds a command line from a template and two values. A second mark that
// lies inside the quoted first value gets its value in the form that stays
// inside those quotes, so a found name holding "^d" is still one word.
CommandBuild build_command(const char *command_template, const char *first_mark,
                           const char *first_value, const char *second_mark,
                           const char *second_value, char *line, size_t size) {
  line[0] = '\0';
  if (template_quoting(kPlatShell, command_template) != kMarksBare) return kCommandQuotedMark;
  const char *first_at = strstr(command_template, first_mark);
  if (first_at == nullptr) return kCommandNoFirst;
  char first_path[kTextSize];
  char second_path[kTextSize];
  if (!native_value(first_value, first_path, sizeof first_path) ||
      !native_value(second_value, second_path, sizeof second_path))
    return kCommandTooLong;
  // A quoted value, and the line, may grow past a path's 254 characters.
  char value[kPlatCommandSize];
  char half[kPlatCommandSize];
  size_t begin = static_cast<size_t>(first_at - command_template);
  PlatQuote quoted = quote_value(first_path, value, sizeof value);
  if (quoted != kQuoteDone) return quote_failure(quoted);
  if (!splice(command_template, begin, value, half, sizeof half)) return kCommandTooLong;
  const char *second_at = strstr(half, second_mark);
  if (second_at == nullptr) return kCommandNoSecond;
  size_t at = static_cast<size_t>(second_at - half);
  bool inside = value[0] == plat_shell_quote_mark() && at >= begin && at < begin + strlen(value);
  quoted = inside ? plat_shell_quote_inside(second_path, value, sizeof value)
                  : quote_value(second_path, value, sizeof value);
  if (quoted != kQuoteDone) return quote_failure(quoted);
  if (!splice(half, at, value, line, size)) {
    line[0] = '\0';
    return kCommandTooLong;
  }
  return kCommandReady;
}
