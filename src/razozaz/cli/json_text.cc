/*
 * Writes indented JSON by appending to the text of a JsonText. Its member empty is a stack with
 * one flag for each open bracket: the depth sets the indent, and the last flag tells whether a
 * comma is due. The functions that add a value or open a bracket go through begin first, so calls
 * must come in document order, with a json_close for each json_open. A null key writes a value
 * without a name, as in an array. Strings come out as plain ASCII.
 */
#include "json_text.h"

#include <cstdio>

namespace {

// Appends \uXXXX for a UTF-16 unit.
void put_unit(std::string *out, unsigned unit) {
  // Six characters and the null fit, as the mask keeps the unit to four digits.
  char text[8];
  snprintf(text, sizeof text, "\\u%04x", unit & 0xFFFFu);
  *out += text;
}

// The code point of the UTF-8 character at text[i], its length in
// *length; -1 when the bytes there start none (or an overlong form, a
// surrogate or a value past U+10FFFF).
long code_point(const std::string &text, size_t i, size_t *length) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  // Continuation bytes, and C0 and C1, which could only start overlong forms, give 0.
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > text.size()) return -1;
  // Keeps the payload bits of the first byte: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  long point = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return -1;
    point = (point << 6) | (next & 0x3F);
  }
  // Indexed by length: E0 80 80 gives 0, below 0x800, and is refused as overlong.
  static const long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kLeast[n] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return -1;
  *length = n;
  return point;
}

// Starts a member: the comma after the one before, a line end and the
// indent, and the quoted key.
void begin(JsonText *json, const char *key) {
  // At the top level there is no comma, line end or indent.
  if (!json->empty.empty()) {
    if (!json->empty.back()) json->text += ",";
    json->empty.back() = false;
    json->text += "\n" + std::string(2 * json->empty.size(), ' ');
  }
  if (key != nullptr) json->text += json_quoted(key) + ": ";
}

}  // namespace

std::string json_quoted(const std::string &text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      put_unit(&out, c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Stays 1 when code_point fails, so one bad byte becomes one U+FFFD and the scan resumes at
      // the next byte.
      size_t length = 1;
      long point = code_point(text, i, &length);
      if (point < 0) {
        put_unit(&out, 0xFFFD);
      } else if (point >= 0x10000) {
        put_unit(&out, 0xD800 + ((static_cast<unsigned>(point) - 0x10000) >> 10));
        put_unit(&out, 0xDC00 + ((static_cast<unsigned>(point) - 0x10000) & 0x3FF));
      } else {
        put_unit(&out, static_cast<unsigned>(point));
      }
      i += length;
      continue;
    }
    ++i;
  }
  return out + "\"";
}

void json_open(JsonText *json, const char *key, char bracket) {
  // Runs before the push, so the bracket is indented as a member of its parent.
  begin(json, key);
  json->text += bracket;
  json->empty.push_back(true);
}

void json_close(JsonText *json, char bracket) {
  // Needs an open bracket. An empty one closes on the same line, as in [].
  bool was_empty = json->empty.back();
  json->empty.pop_back();
  if (!was_empty) json->text += "\n" + std::string(2 * json->empty.size(), ' ');
  json->text += bracket;
}

void json_string(JsonText *json, const char *key, const std::string &value) {
  begin(json, key);
  json->text += json_quoted(value);
}

void json_number(JsonText *json, const char *key, long long value) {
  begin(json, key);
  json->text += std::to_string(value);
}

void json_bool(JsonText *json, const char *key, bool value) {
  begin(json, key);
  json->text += value ? "true" : "false";
}

void json_null(JsonText *json, const char *key) {
  begin(json, key);
  json->text += "null";
}
