#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/cp932.h"

// The whole code page both ways, as a count and a fingerprint of every mapping. The numbers are
// the Linux build's (glibc's CP932); the Windows build, on Windows' own tables, must match them.

namespace {

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ULL;

uint64_t Fingerprint(uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash ^ 0xFF;  // so that "a" + "bc" and "ab" + "c" differ
}

std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

TEST(Cp932Table, EveryCharacterEncodesAsOnLinux) {
  int encodable = 0;
  int oneWay = 0;
  uint64_t hash = kFnvOffset;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = Utf8Of(c);
    const std::optional<AnsiString> code = Utf8ToCp932(utf8);
    if (!code) continue;
    ++encodable;
    if (Cp932ToUtf8(*code) != utf8) ++oneWay;
    hash = Fingerprint(Fingerprint(hash, utf8), *code);
  }
  EXPECT_EQ(encodable, 9406);
  EXPECT_EQ(oneWay, 9);  // U+00A2 U+00A3 U+00A5 U+00AC U+2014 U+2016 U+203E U+2212 U+301C
  EXPECT_EQ(hash, 0x83b70a51e84c2c26ULL) << std::hex << hash;
}

TEST(Cp932Table, EveryCodeDecodesAsOnLinux) {
  int decodable = 0;
  uint64_t hash = kFnvOffset;
  for (int first = 0; first <= 0xFF; ++first) {
    for (int second = -1; second <= 0xFF; ++second) {
      std::string code(1, static_cast<char>(first));
      if (second >= 0) code += static_cast<char>(second);
      const std::optional<std::string> utf8 = Cp932ToUtf8Strict(code);
      if (!utf8) continue;
      ++decodable;
      hash = Fingerprint(Fingerprint(hash, code), *utf8);
    }
  }
  EXPECT_EQ(decodable, 46276);
  EXPECT_EQ(hash, 0xb93d79e5e4fdebdbULL) << std::hex << hash;
}

}  // namespace
