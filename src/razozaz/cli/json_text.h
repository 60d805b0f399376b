// A JSON text written as it is built, for a monitoring agent: objects and
// arrays nested, one member a line, every string escaped so that the text
// is plain ASCII whatever bytes a name or a first line holds.
#pragma once

#include <string>
#include <vector>

struct JsonText {
  std::string text;
  std::vector<bool> empty;  // for each open object or array: nothing in it yet
};

// Writes text as a JSON string, quoted: quote, backslash and control
// characters escaped, each UTF-8 character past ASCII as \uXXXX (two for
// one past the first plane), a byte that starts none as \ufffd.
std::string json_quoted(const std::string &text);

// Opens an object ('{') or an array ('[') as the member key of the object
// open now (key null: in an array, or the whole text).
void json_open(JsonText *json, const char *key, char bracket);

// Closes what json_open opened last with its bracket ('}' or ']').
void json_close(JsonText *json, char bracket);

// Writes one member (key null: an element of an array) of each kind.
void json_string(JsonText *json, const char *key, const std::string &value);
void json_number(JsonText *json, const char *key, long long value);
void json_bool(JsonText *json, const char *key, bool value);
void json_null(JsonText *json, const char *key);
