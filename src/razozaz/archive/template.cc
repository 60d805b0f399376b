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

// Writes value as one shell word: quoted where needed. An empty value stays
// empty text, so an empty directory setting means the current directory.
bool quote_value(const char *value, char *out, size_t size) {
  if (value[0] == '\0') return copy_text(out, size, "");
  return plat_shell_quote(value, out, size);
}

// Writes value for a place inside single quotes, where every character is
// literal but the quote itself, which is closed, escaped and reopened.
bool quote_inside_quotes(const char *value, char *out, size_t size) {
  static const char kEscapedQuote[] = "'\\''";
  size_t used = 0;
  for (const char *c = value; *c != '\0'; ++c) {
    bool is_quote = *c == '\'';
    size_t length = is_quote ? strlen(kEscapedQuote) : 1;
    if (used + length >= size) return false;
    memcpy(out + used, is_quote ? kEscapedQuote : c, length);
    used += length;
  }
  out[used] = '\0';
  return true;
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
  if (!quote_value(first_path, value, sizeof value) ||
      !splice(command_template, begin, value, half, sizeof half))
    return kCommandTooLong;
  const char *second_at = strstr(half, second_mark);
  if (second_at == nullptr) return kCommandNoSecond;
  size_t at = static_cast<size_t>(second_at - half);
  bool inside = value[0] == '\'' && at >= begin && at < begin + strlen(value);
  bool quoted = inside ? quote_inside_quotes(second_path, value, sizeof value)
                       : quote_value(second_path, value, sizeof value);
  if (!quoted || !splice(half, at, value, line, size)) {
    line[0] = '\0';
    return kCommandTooLong;
  }
  return kCommandReady;
}
