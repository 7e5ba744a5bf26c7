#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <string>

#include "json_check.h"

namespace {

struct EscapeCase {
  const char* what;
  std::string input;
  std::string expected;
};

TEST(JsonText, EscapesAndReplacesWhatJsonCannotHold) {
  const EscapeCase cases[] = {
      {"plain", "Flag01", "\"Flag01\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"named controls", "\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {"other controls", std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
      {"Japanese kept as UTF-8", "ユウキ", "\"ユウキ\""},
      {"four-byte character kept", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"stray byte",
       "a\xFF"
       "b",
       "\"a\\ufffdb\""},
      {"truncated sequence", "\xE3\x83", "\"\\ufffd\\ufffd\""},
      {"overlong form", "\xC0\x80", "\"\\ufffd\\ufffd\""},
      {"surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
      {"DEL passes", "\x7F", "\"\x7F\""},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string json = JsonString(c.input);
    EXPECT_EQ(json, c.expected);
    EXPECT_TRUE(IsValidJson(json));
  }
}

TEST(JsonCheck, TellsValidFromBroken) {
  EXPECT_TRUE(IsValidJson(R"({"a": [1, -2, 3.5e2, "x\u00e9"], "b": {"c": null, "d": true}})"));
  EXPECT_FALSE(IsValidJson(R"({"a": 1,})"));
  EXPECT_FALSE(IsValidJson(R"({"a": 01})"));
  EXPECT_FALSE(IsValidJson("{\"a\": \"line\nbreak\"}"));
  EXPECT_FALSE(IsValidJson(R"({"a": "\x"})"));
  EXPECT_FALSE(IsValidJson(R"([1] [2])"));
}

}  // namespace
