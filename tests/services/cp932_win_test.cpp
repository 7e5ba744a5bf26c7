#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "services/cp932.h"
#include "services/windows/windows_text.h"

// The conversions at the edge of the Windows API agree with the program's own.

namespace {

TEST(Cp932Windows, WideTextAgreesWithTheProgramsConversions) {
  const std::string texts[] = {
      "",
      "C:\\Games\\Flag01",
      "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96\xE8\xA1\xA8",  // セーブ表
      "\xEF\xBD\xB1\xEF\xBD\xB2",                          // ｱｲ halfwidth
      "\xE2\x91\xA0\xE7\xBA\x8A\xEE\x80\x80",              // ① 纊 U+E000
      std::string("a\0b", 3),
  };
  for (const std::string& utf8 : texts) {
    const AnsiString cp932 = Sjis(utf8);
    const std::optional<std::wstring> wide = Cp932ToWide(cp932);
    ASSERT_TRUE(wide) << utf8;
    EXPECT_EQ(Utf8ToWide(utf8), *wide) << utf8;
    EXPECT_EQ(WideToUtf8(*wide), utf8);
    EXPECT_EQ(WideToCp932Lossy(*wide), cp932);
    EXPECT_EQ(Cp932ToWideLossy(cp932), *wide);
  }
}

TEST(Cp932Windows, BadTextIsRefusedOrMarked) {
  EXPECT_FALSE(Cp932ToWide("\x81"));
  EXPECT_FALSE(Cp932ToWide("\x80"));  // U+0080 to Windows, no character to the program
  EXPECT_FALSE(Cp932ToWide("\xA0"));
  EXPECT_EQ(Cp932ToWideLossy("a\x81"), L"a\xFFFD");
  EXPECT_EQ(Cp932ToWideLossy("\xFD\x82\xA0"), L"\xFFFD\x3042");
  EXPECT_FALSE(Utf8ToWide("\xC0\xAF"));
  EXPECT_EQ(WideToUtf8(L"a\xD800"), "a\xEF\xBF\xBD");  // a lone surrogate
  EXPECT_EQ(WideToCp932Lossy(L"\xD83D\xDE00x\x00E9"), "?x?");
  EXPECT_EQ(WideToCp932Lossy(L"\xF8F0\x0080"), "??");  // Windows' own extras are no characters
}

// The system's own code page (1252 under a default Wine, anything on a user's Windows) has no
// say: the program's bytes are code page 932 all the same.
TEST(Cp932Windows, TheSystemCodePageHasNoSay) {
  const AnsiString name = Sjis("\xE3\x83\x89\xE3\x83\xA9\xE3\x82\xB4\xE3\x83\xB3");  // ドラゴン
  EXPECT_EQ(name, "\x83\x68\x83\x89\x83\x53\x83\x93");
  wchar_t viaSystem[16] = {};
  const int length =
      MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), viaSystem, 16);
  if (GetACP() != 932) {
    EXPECT_NE(std::wstring(viaSystem, static_cast<size_t>(length)), *Cp932ToWide(name));
  }
  EXPECT_EQ(*Cp932ToWide(name), L"\x30C9\x30E9\x30B4\x30F3");
}

}  // namespace
