/*
 * Holds the JSON writer to exact texts, escapes in one test and nesting in the other, so that a
 * changed indent, comma or escape fails here.
 */
#include "json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonText, EscapesEveryStringToPlainAscii) {
  const struct {
    // A std::string, because one row holds a NUL and so must give its length: 13 is 3 + 1 + 4 + 1
    // + 3 + 1. That row's literal is split after \x07, since the "de" of "del" would otherwise be
    // read as more hex digits.
    std::string text;
    const char *quoted;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a \"quote\" and a \\", "\"a \\\"quote\\\" and a \\\\\""},
      {"tab\tline\r\nend", "\"tab\\tline\\r\\nend\""},
      {std::string("nul\0bell\x07" "del\x7f", 13), "\"nul\\u0000bell\\u0007del\\u007f\""},
      {"\xE2\x96\xA0 K\xC3\xB8ge", "\"\\u25a0 K\\u00f8ge\""},
      {"\xF0\x9F\x93\xAC", "\"\\ud83d\\udcec\""},
      {"cp437 \x9A\xE1 and a cut \xE2\x96", "\"cp437 \\ufffd\\ufffd and a cut \\ufffd\\ufffd\""},
      {"overlong \xC0\xAF", "\"overlong \\ufffd\\ufffd\""},
  };
  for (const auto &c : cases) EXPECT_EQ(c.quoted, json_quoted(c.text)) << c.text;
}

TEST(JsonText, NestsObjectsAndArraysOneMemberALine) {
  JsonText json;
  json_open(&json, nullptr, '{');
  json_string(&json, "path", "dest/NODELIST.032");
  json_number(&json, "exit_code", 12);
  json_bool(&json, "held", false);
  json_null(&json, "next");
  json_open(&json, "outputs", '[');
  json_open(&json, nullptr, '{');
  json_string(&json, "kind", "archive");
  json_close(&json, '}');
  json_close(&json, ']');
  // An array closed with nothing in it stays on one line as [], without a break between its
  // brackets.
  json_open(&json, "none", '[');
  json_close(&json, ']');
  json_close(&json, '}');
  EXPECT_EQ("{\n"
            "  \"path\": \"dest/NODELIST.032\",\n"
            "  \"exit_code\": 12,\n"
            "  \"held\": false,\n"
            "  \"next\": null,\n"
            "  \"outputs\": [\n"
            "    {\n"
            "      \"kind\": \"archive\"\n"
            "    }\n"
            "  ],\n"
            "  \"none\": []\n"
            "}",
            json.text);
}

}  // namespace
