#include "views/cli/json_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct TextCase {
  const char* what;
  std::string input;
  std::string readBack;  // the string a JSON reader gets
};

TEST(JsonOutput, TextsReadBackExactlyAndBrokenBytesBecomeReplacements) {
  const std::string replacement = "\xEF\xBF\xBD";
  const TextCase cases[] = {
      {"plain", "Flag01", "Flag01"},
      {"quote and backslash", "a\"b\\c", "a\"b\\c"},
      {"named controls", "\n\r\t\b\f", "\n\r\t\b\f"},
      {"other controls", std::string("\x01\x1f\0", 3), std::string("\x01\x1f\0", 3)},
      {"Japanese kept as UTF-8", "ユウキ", "ユウキ"},
      {"four-byte character kept", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"replacement character kept", replacement, replacement},
      {"DEL passes", "\x7F", "\x7F"},
      {"stray byte",
       "a\xFF"
       "b",
       "a" + replacement + "b"},
      {"truncated sequence: one for each byte", "\xE3\x83", replacement + replacement},
      {"overlong form", "\xC0\x80", replacement + replacement},
      {"surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
      {"above U+10FFFF", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string printed = JsonDocument(Json{{"text", JsonText(c.input)}});
    EXPECT_EQ(Json::parse(printed).at("text"), c.readBack);
    // No control character is printed as it is: a text cannot break the document's lines.
    for (const char byte : printed.substr(0, printed.size() - 1)) {
      EXPECT_TRUE(static_cast<unsigned char>(byte) >= 0x20 || byte == '\n') << printed;
    }
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 3) << printed;
  }
}

TEST(JsonOutput, PlainDecimalNumbersAreNumbersAndEverythingElseText) {
  const struct {
    std::string text;
    Json expected;
  } cases[] = {
      {"0", 0},
      {"7", 7},
      {"-5", -5},
      {"123400", 123400},
      {"999999999", 999999999},
      {"1000000000", "1000000000"},  // ten digits
      {"007", "007"},
      {"", ""},
      {"-", "-"},
      {"12a", "12a"},
      {"+3", "+3"},
      {" 3", " 3"},
      {"（金曜日）", "（金曜日）"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonNumberOrText(c.text), c.expected) << c.text;
  }
}

TEST(JsonOutput, TheDocumentKeepsTheOrderMembersWereAddedIn) {
  Json document;
  document["month"] = 2;
  document["day"] = 14;
  document["fields"] = Json::array();
  document["above"] = "z";
  EXPECT_EQ(JsonDocument(document),
            "{\n  \"month\": 2,\n  \"day\": 14,\n  \"fields\": [],\n  \"above\": \"z\"\n}\n");
}

}  // namespace
