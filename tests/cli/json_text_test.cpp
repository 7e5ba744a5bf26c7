#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <optional>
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
    const std::optional<JsonValue> parsed = ParseJson(json);
    ASSERT_TRUE(parsed.has_value());
    // What is valid UTF-8 reads back exactly.
    if (json.find("\\ufffd") == std::string::npos) {
      EXPECT_EQ(parsed->string, c.input);
    }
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

TEST(JsonCheck, ReadsValuesBack) {
  const std::optional<JsonValue> value = ParseJson(
      R"({"a": [1, -2, 3.5e2], "b": {"c": null, "d": true}, "e": "x\u00e9\ud83d\ude00"})");
  ASSERT_TRUE(value.has_value());
  const JsonValue* a = value->Find("a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->items.size(), 3u);
  EXPECT_EQ(a->items[1].number, -2);
  EXPECT_EQ(a->items[2].number, 350);
  EXPECT_EQ(value->Find("b")->Find("c")->kind, JsonValue::Kind::Null);
  EXPECT_TRUE(value->Find("b")->Find("d")->boolean);
  EXPECT_EQ(value->Find("e")->string, "x\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(value->Find("f"), nullptr);
}

}  // namespace
