#include "widgets/shown_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/cp932.h"
#include "services/utf8.h"

namespace {

// An edit keeps the bytes of every character it leaves alone and converts only what changed.
TEST(ShownText, AnEditKeepsTheBytesOfWhatItLeavesAndConvertsOnlyTheChange) {
  struct Case {
    const char* what;
    AnsiString shown;
    std::u16string proposed;
    std::optional<AnsiString> bytes;
  };
  const Case cases[] = {
      {"typing after an undecodable byte",
       "\xFF"
       "AB",
       u"\uFFFDABC",
       "\xFF"
       "ABC"},
      {"deleting the undecodable byte",
       "\xFF"
       "AB",
       u"AB", "AB"},
      {"typing between double-byte characters", Sjis("アイ"), u"アXイ", Sjis("アXイ")},
      {"replacing one double-byte character", Sjis("アイウ"), u"アエウ", Sjis("アエウ")},
      {"a lone lead byte at the end stays", "A\x83", u"BA\uFFFD", "BA\x83"},
      {"the yen sign typed is the byte 0x5C", "1", u"1\u00A5", "1\x5C"},
      {"a character code page 932 lacks", "AB", u"A\U0001F600B", std::nullopt},
      {"a lone surrogate", "AB", std::u16string{u'A', char16_t{0xD800}, u'B'}, std::nullopt},
      {"everything deleted", Sjis("名前"), u"", ""},
  };
  for (const Case& c : cases) {
    ShownText shown;
    shown.Show(c.shown);
    EXPECT_EQ(shown.Bytes(), c.shown) << c.what;
    EXPECT_EQ(shown.Proposed(c.proposed), c.bytes) << c.what;
  }
}

TEST(ShownText, ShowsEachCharacterAsUtf16) {
  ShownText shown;
  AnsiString bytes = "\xFF";
  bytes += Sjis("ア");
  bytes += "A";
  shown.Show(bytes);
  EXPECT_EQ(shown.Text(), u"\uFFFDアA");
  shown.Show("");
  EXPECT_EQ(shown.Text(), u"");
}

TEST(Utf16, RoundTripsAndReplacesWhatIsNotText) {
  EXPECT_EQ(Utf8ToUtf16("aé😀"), u"aé😀");
  EXPECT_EQ(Utf16ToUtf8(u"aé😀"), "aé😀");
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  const std::u16string lone{u'x', char16_t{0xDC00}, char16_t{0xD800}};
  EXPECT_EQ(Utf16ToUtf8(lone), "x\uFFFD\uFFFD");
}

}  // namespace
