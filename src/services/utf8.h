#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one UTF-8 and UTF-16 decoder and encoder of the program. Well-formed UTF-8 means RFC 3629:
// no overlong forms, no surrogates, nothing above U+10FFFF. UTF-16 is how Qt and Windows hold
// text: a std::u16string, or a std::wstring on Windows.

// Length (1 to 4) of the well-formed character at the start of `text`, or 0 when there is none.
size_t Utf8SequenceLength(std::string_view text);

// The well-formed character at `pos`, and `pos` moved past it; nullopt (and `pos` unchanged)
// when there is none.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos);

bool IsValidUtf8(std::string_view text);

// Every byte that does not start a well-formed character becomes U+FFFD, one for each byte.
std::string ReplaceInvalidUtf8(std::string_view text);

// Appends `c` (at most U+10FFFF) encoded as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends `c` (at most U+10FFFF) as UTF-16: a surrogate pair above U+FFFF.
template <typename String>
void AppendUtf16(String& out, char32_t c) {
  using Unit = typename String::value_type;
  static_assert(sizeof(Unit) == 2, "UTF-16 units");
  if (c < 0x10000) {
    out += static_cast<Unit>(c);
  } else {
    c -= 0x10000;
    out += static_cast<Unit>(0xD800 | (c >> 10));
    out += static_cast<Unit>(0xDC00 | (c & 0x3FF));
  }
}

// The character at `pos` of UTF-16 text (`pos` < its size), and `pos` moved past it; a lone
// surrogate is U+FFFD.
template <typename View>
char32_t DecodeUtf16(const View& text, size_t& pos) {
  const char32_t first = static_cast<char16_t>(text[pos++]);
  if (first >= 0xD800 && first <= 0xDBFF && pos < text.size()) {
    const char32_t second = static_cast<char16_t>(text[pos]);
    if (second >= 0xDC00 && second <= 0xDFFF) {
      ++pos;
      return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }
  }
  return first >= 0xD800 && first <= 0xDFFF ? kReplacementCharacter : first;
}

// UTF-16 from UTF-8, as any string of 16-bit units (std::u16string; std::wstring on Windows). A
// byte that starts no well-formed character becomes U+FFFD, or, when `strict`, makes the answer
// nullopt.
template <typename Wide>
std::optional<Wide> Utf8ToUtf16Units(std::string_view utf8, bool strict) {
  Wide out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    if (const std::optional<char32_t> c = DecodeUtf8(utf8, pos)) {
      AppendUtf16(out, *c);
    } else if (strict) {
      return std::nullopt;
    } else {
      AppendUtf16(out, kReplacementCharacter);
      ++pos;
    }
  }
  return out;
}

// UTF-8 from any UTF-16 text; a lone surrogate becomes U+FFFD.
template <typename View>
std::string Utf16UnitsToUtf8(const View& utf16) {
  std::string out;
  size_t pos = 0;
  while (pos < utf16.size()) AppendUtf8(out, DecodeUtf16(utf16, pos));
  return out;
}

inline std::u16string Utf8ToUtf16(std::string_view utf8) {
  return *Utf8ToUtf16Units<std::u16string>(utf8, false);
}
inline std::string Utf16ToUtf8(std::u16string_view utf16) { return Utf16UnitsToUtf8(utf16); }
