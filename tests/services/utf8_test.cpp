/*
 * Checks the UTF-8 helpers: the length of the first sequence, decoding at a position, encoding
 * back, whole-string validation, and replacing broken bytes with U+FFFD.
 */
#include "services/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, DecodesWellFormedCharactersAndRefusesTheRest) {
  const struct {
    const char* what;
    std::string text;
    size_t length;  // 0: not well-formed
    char32_t decoded;
  } cases[] = {
      {"ASCII", "A", 1, U'A'},
      {"NUL", std::string(1, '\0'), 1, 0},
      {"two bytes", "\xC3\xA9", 2, 0xE9},
      {"three bytes", "\xE3\x82\xBB", 3, 0x30BB},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
      {"highest", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"lone trail byte", "\x80", 0, 0},
      {"overlong two", "\xC1\xBF", 0, 0},
      {"overlong three", "\xE0\x9F\xBF", 0, 0},
      {"overlong four", "\xF0\x8F\xBF\xBF", 0, 0},
      {"surrogate", "\xED\xA0\x80", 0, 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"lead byte F5", "\xF5\x80\x80\x80", 0, 0},
      {"truncated", "\xE3\x82", 0, 0},
      {"no trail byte", "\xE3\x41\x42", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8SequenceLength(c.text), c.length);
    size_t pos = 0;
    const std::optional<char32_t> decoded = DecodeUtf8(c.text, pos);
    EXPECT_EQ(decoded.has_value(), c.length > 0);
    // A refused decode leaves pos at 0 and a good one moves it past the sequence.
    EXPECT_EQ(pos, c.length);
    if (decoded) {
      EXPECT_EQ(*decoded, c.decoded);
      std::string encoded;
      AppendUtf8(encoded, *decoded);
      // Re-encoding must give back the exact input bytes, so overlong forms can never come out of
      // AppendUtf8.
      EXPECT_EQ(encoded, c.text);
    }
    // Each case holds at most one character, so the text is valid only when that sequence covers
    // all of it.
    EXPECT_EQ(IsValidUtf8(c.text), c.length == c.text.size() && c.length > 0);
  }
  // Decoding at the end yields nothing and leaves pos where it was.
  size_t end = 3;
  EXPECT_FALSE(DecodeUtf8("abc", end));
  EXPECT_EQ(end, 3u);
}

TEST(Utf8, EachBrokenByteBecomesOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(ReplaceInvalidUtf8(""), "");
  EXPECT_EQ(ReplaceInvalidUtf8("ユウキ"), "ユウキ");
  EXPECT_EQ(ReplaceInvalidUtf8("a\xFF"
                               "b"),
            "a" + r + "b");
  // The cut-off sequence gives one replacement per byte and the following 'A' survives.
  EXPECT_EQ(ReplaceInvalidUtf8("\xE3\x82"
                               "A"),
            r + r + "A");
  EXPECT_EQ(ReplaceInvalidUtf8("\xED\xA0\x80"), r + r + r);
  // Whatever was broken, the replaced text is always valid UTF-8.
  EXPECT_TRUE(IsValidUtf8(ReplaceInvalidUtf8("\xC0\x80\xF4\x90\x80\x80")));
}

}  // namespace
