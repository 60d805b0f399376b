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

}  // namespace

// Builds a command line from a template and two values. A second mark that
// lies inside the quoted first value gets its value in the form that stays
// inside those quotes, so a found name holding "^d" is still one word.
CommandBuild build_command(const char *command_template, const char *first_mark,
                           const char *first_value, const char *second_mark,
                           const char *second_value, char *line, size_t size) {
  line[0] = '\0';
  const char *first_at = strstr(command_template, first_mark);
  if (first_at == nullptr) return kCommandNoFirst;
  char first_path[kTextSize];
  char second_path[kTextSize];
  if (!native_value(first_value, first_path, sizeof first_path) ||
      !native_value(second_value, second_path, sizeof second_path))
    return kCommandTooLong;
  char value[kTextSize];
  char half[kTextSize];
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
