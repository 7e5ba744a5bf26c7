#include "services/cp932.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out += static_cast<char>(v);
  return out;
}

TEST(Cp932, EveryAsciiByteIsItsOwnCodePoint) {
  for (int b = 0x00; b <= 0x7F; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Cp932ToUtf8(byte), byte) << "byte " << b;
    EXPECT_EQ(Utf8ToCp932(byte), byte) << "byte " << b;
  }
}

TEST(Cp932, HalfwidthKatakanaAreSingleBytes) {
  for (int b = 0xA1; b <= 0xDF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const int codePoint = 0xFF61 + (b - 0xA1);
    const std::string utf8 =
        Bytes({0xE0 | codePoint >> 12, 0x80 | (codePoint >> 6 & 0x3F), 0x80 | (codePoint & 0x3F)});
    EXPECT_EQ(Cp932ToUtf8(byte), utf8) << "byte " << b;
    EXPECT_EQ(Utf8ToCp932(utf8), byte) << "byte " << b;
  }
}

// Every double-byte code: 6879 JIS X 0208 characters, 83 NEC row-13, 374 NEC-selected IBM,
// 388 IBM and 1880 user-defined (private use) codes decode; 398 of them are duplicates that
// encode back to their canonical code, as on Windows.
TEST(Cp932, EveryDoubleByteCodeRoundTripsThroughUtf8) {
  int decodable = 0;
  int exact = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsCp932LeadByte(static_cast<unsigned char>(lead)) || trail == 0x7F) continue;
      const std::string code = Bytes({lead, trail});
      const std::optional<std::string> utf8 = Cp932ToUtf8Strict(code);
      if (!utf8) continue;
      ++decodable;
      EXPECT_EQ(Cp932ToUtf8(code), *utf8);
      const std::optional<AnsiString> back = Utf8ToCp932(*utf8);
      ASSERT_TRUE(back) << std::hex << lead << trail;
      ASSERT_EQ(back->size(), 2u) << std::hex << lead << trail;
      EXPECT_EQ(Cp932ToUtf8(*back), *utf8) << std::hex << lead << trail;
      if (*back == code) ++exact;
    }
  }
  EXPECT_EQ(decodable, 9604);
  EXPECT_EQ(exact, 9206);
}

struct Mapping {
  std::string cp932;
  std::string utf8;
};

TEST(Cp932, Windows31JMappingsBothWays) {
  const Mapping cases[] = {
      {"\x5C", "\\"},                // a backslash, not a yen sign
      {"\x7E", "~"},                 // a tilde, not an overline
      {"\x81\x60", "\xEF\xBD\x9E"},  // U+FF5E fullwidth tilde, not U+301C wave dash
      {"\x81\x5F", "\xEF\xBC\xBC"},  // U+FF3C
      {"\x81\x7C", "\xEF\xBC\x8D"},  // U+FF0D
      {"\x81\x91", "\xEF\xBF\xA0"},  // U+FFE0
      {"\x81\xCA", "\xEF\xBF\xA2"},  // U+FFE2
      {"\x82\xA0", "\xE3\x81\x82"},  // あ
      {"\x87\x40", "\xE2\x91\xA0"},  // ① (NEC row 13)
      {"\xFA\x5C", "\xE7\xBA\x8A"},  // 纊 (IBM; its trail byte is a backslash)
      {"\xFA\x40", "\xE2\x85\xB0"},  // ⅰ (IBM)
      {"\xF0\x40", "\xEE\x80\x80"},  // user-defined -> U+E000
      {"\x95\x5C", "\xE8\xA1\xA8"},  // 表: a trail byte that is a backslash
  };
  for (const Mapping& m : cases) {
    EXPECT_EQ(Cp932ToUtf8(m.cp932), m.utf8);
    EXPECT_EQ(Utf8ToCp932(m.utf8), m.cp932);
  }
}

TEST(Cp932, DuplicateCodesEncodeToTheirCanonicalCode) {
  const Mapping cases[] = {
      {"\xEE\xEF", "\xFA\x40"},  // ⅰ NEC-selected IBM -> IBM
      {"\xED\x40", "\xFA\x5C"},  // 纊 NEC-selected IBM -> IBM
      {"\xFA\x4A", "\x87\x54"},  // Ⅰ IBM -> NEC row 13
      {"\x87\x90", "\x81\xE0"},  // ≒ NEC row 13 -> JIS
      {"\xFA\x5B", "\x81\xE6"},  // ∵ IBM -> JIS
      {"\xEE\xF9", "\x81\xCA"},  // ￢ NEC-selected IBM -> JIS
      {"\xFA\x58", "\x87\x8A"},  // ㈱ IBM -> NEC row 13
  };
  for (const Mapping& m : cases) {
    EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(m.cp932)), m.utf8);
  }
}

// Characters Japanese input produces for code page 932 keys, as Windows maps them.
TEST(Cp932, OneWayMappingsAreAccepted) {
  const Mapping cases[] = {
      {"\x5C", "\xC2\xA5"},          // ¥
      {"\x7E", "\xE2\x80\xBE"},      // ‾
      {"\x81\x60", "\xE3\x80\x9C"},  // 〜 wave dash
      {"\x81\x7C", "\xE2\x88\x92"},  // − minus sign
      {"\x81\x91", "\xC2\xA2"},      // ¢
      {"\x81\xCA", "\xC2\xAC"},      // ¬
  };
  for (const Mapping& m : cases) EXPECT_EQ(Utf8ToCp932(m.utf8), m.cp932);
}

TEST(Cp932, StrictEncodingRefusesBrokenUtf8AndUnmappableCharacters) {
  const std::string cases[] = {
      "\xC3",                // truncated
      "\xC0\xAF",            // overlong '/'
      "\xED\xA0\x80",        // surrogate
      "\xF4\x90\x80\x80",    // above U+10FFFF
      "\xFF",                // never UTF-8
      "caf\xC3\xA9",         // é
      "\xC2\xA0",            // no-break space
      "\xF0\x9F\x98\x80",    // emoji
      "\xED\x95\x9C",        // Hangul
      "\xEF\xBF\xBD",        // U+FFFD itself
      "ok\xE3\x81\x82\xC3",  // valid start, broken end
  };
  for (const std::string& utf8 : cases) {
    EXPECT_FALSE(Utf8ToCp932(utf8)) << utf8;
    EXPECT_THROW(Sjis(utf8), std::logic_error) << utf8;
  }
}

TEST(Cp932, LossyEncodingPutsAQuestionMarkPerCharacterOrBrokenByte) {
  const Mapping cases[] = {
      {"a? b", "a\xC3\xA9 b"},                                            // é
      {"\x96\xBC\x91\x4F?", "\xE5\x90\x8D\xE5\x89\x8D\xF0\x9F\x98\x80"},  // 名前 + emoji
      {"?", "\xFF"},
      {"a??", "a\xE3\x81"},  // truncated at the end: each byte
      {"??x", "\xED\xA0x"},
      {"\x5C", "\xC2\xA5"},
      {"", ""},
  };
  for (const Mapping& m : cases) EXPECT_EQ(Utf8ToCp932Lossy(m.utf8), m.cp932) << m.utf8;
}

TEST(Cp932, DecodingReplacesEachBadByteAndGoesOn) {
  const std::string fffd = "\xEF\xBF\xBD";
  const Mapping cases[] = {
      {"\x80", fffd},
      {"\xA0", fffd},
      {"\xFD\xFE\xFF", fffd + fffd + fffd},
      {"\x81", fffd},  // lead byte at the very end
      {"ab\x82", "ab" + fffd},
      {"\x81\x20x", fffd + " x"},  // bad trail: the trail byte is decoded on its own
      {"\x85\x40", fffd + "@"},    // unassigned row
      {"a\x80\x82\xA0", "a" + fffd + "\xE3\x81\x82"},
      {std::string("\x00\x82\xA0", 3), std::string("\x00\xE3\x81\x82", 4)},
  };
  for (const Mapping& m : cases) {
    EXPECT_EQ(Cp932ToUtf8(m.cp932), m.utf8);
    if (m.utf8.find(fffd) != std::string::npos) {
      EXPECT_FALSE(Cp932ToUtf8Strict(m.cp932));
    }
  }
}

TEST(Cp932, SjisConvertsTheProgramsLiterals) {
  EXPECT_EQ(Sjis("\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96"), "\x83\x5A\x81\x5B\x83\x75");  // セーブ
  EXPECT_EQ(Sjis(""), "");
}

// A byte opens a double-byte character exactly when it is no character alone but starts one with
// some trail byte; the unassigned rows 0x85, 0x86, 0xEB, 0xEC and 0xEF are lead bytes too.
TEST(Cp932, LeadBytesAgreeWithTheCodec) {
  for (int lead = 0; lead <= 0xFF; ++lead) {
    bool startsPair = false;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      startsPair = startsPair || Cp932ToUtf8Strict(Bytes({lead, trail})).has_value();
    }
    const bool alone = Cp932ToUtf8Strict(Bytes({lead})).has_value();
    const bool unassignedRow =
        lead == 0x85 || lead == 0x86 || lead == 0xEB || lead == 0xEC || lead == 0xEF;
    EXPECT_EQ(IsCp932LeadByte(static_cast<unsigned char>(lead)),
              (!alone && startsPair) || unassignedRow)
        << std::hex << lead;
  }
}

TEST(Cp932, IndependentOfTheProcessLocale) {
  const std::string saved = setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "POSIX"}) {
    setlocale(LC_ALL, locale);
    EXPECT_EQ(Utf8ToCp932("\xE3\x81\x82"), "\x82\xA0") << locale;
    EXPECT_EQ(Cp932ToUtf8("\x82\xA0"), "\xE3\x81\x82") << locale;
  }
  setlocale(LC_ALL, saved.c_str());
}

TEST(Cp932, ThreadsConvertIndependently) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&failures, t] {
      for (int i = 0; i < 2000; ++i) {
        // Alternate valid and invalid input so a shared descriptor's state would leak across.
        if (Cp932ToUtf8("\x81") != "\xEF\xBF\xBD") ++failures[t];
        if (Utf8ToCp932("\xE3\x81\x82\xEF\xBD\xB1") != "\x82\xA0\xB1") ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const int count : failures) EXPECT_EQ(count, 0);
}

}  // namespace

// Paths must name exactly the file chosen: a character the code page holds only as another
// one (a look-alike) becomes '?' like one it cannot hold at all.
TEST(Cp932, PathsConvertExactlyOrCarryAQuestionMark) {
  struct Mapping {
    std::string utf8, cp932;
  };
  const Mapping cases[] = {
      {"/home/u/Flag01", "/home/u/Flag01"},
      {"/セーブ/ﾃﾞｰﾀ", Sjis("/セーブ/ﾃﾞｰﾀ")},
      {"/w\xEF\xBD\x9E"
       "d",
       "/w\x81\x60"
       "d"},  // ～ U+FF5E: the code page's own
      {"/w\xE3\x80\x9C"
       "d",
       "/w?d"},                       // 〜 U+301C: held only as U+FF5E
      {"/\xC2\xA5", "/?"},            // ¥: held only as a backslash
      {"/\xE2\x88\x92", "/?"},        // − U+2212: held only as U+FF0D
      {"/a\xF0\x9F\x98\x80", "/a?"},  // an emoji: not at all
      {"/a\xFF\xE3\x81", "/a???"},    // broken UTF-8: each byte
      {"/\xED\xA0\x80", "/???"},      // a surrogate: each byte too
  };
  for (const Mapping& m : cases) EXPECT_EQ(PathToCp932(m.utf8), m.cp932) << m.utf8;
}
