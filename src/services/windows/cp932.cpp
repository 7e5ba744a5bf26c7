#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/cp932.h"
#include "services/utf8.h"
#include "services/windows/windows_text.h"

// Code page 932 through Windows' own tables, named explicitly: the system's ANSI code page plays
// no part. Windows' table and glibc's CP932 disagree in a few places; the Linux program is the
// reference, so those are settled here:
// - the single bytes 0x80, 0xA0 and 0xFD-0xFF are no characters (Windows reads them as U+0080
//   and U+F8F0-U+F8F3, and writes those back);
// - the one-way mappings that Japanese input produces (U+00A5 -> 0x5C, U+301C -> 0x8160, ...)
//   are accepted, which Windows does only as a "best fit" that would also take 'e' for 'é'.

namespace {

// The characters code page 932 holds only as another one, and that one.
constexpr std::array<std::pair<char32_t, char32_t>, 9> kOneWay{{
    {0x00A2, 0xFFE0},  // ¢ -> ￠ 0x8191
    {0x00A3, 0xFFE1},  // £ -> ￡ 0x8192
    {0x00A5, 0x005C},  // ¥ -> backslash 0x5C
    {0x00AC, 0xFFE2},  // ¬ -> ￢ 0x81CA
    {0x2014, 0x2015},  // em dash -> horizontal bar 0x815C
    {0x2016, 0x2225},  // double vertical line -> parallel to 0x8161
    {0x203E, 0x007E},  // overline -> tilde 0x7E
    {0x2212, 0xFF0D},  // minus sign -> fullwidth hyphen-minus 0x817C
    {0x301C, 0xFF5E},  // wave dash -> fullwidth tilde 0x8160
}};

bool IsWindowsOnlyCharacter(char32_t c) { return c == 0x0080 || (c >= 0xF8F0 && c <= 0xF8F3); }

bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Every double-byte code as Windows decodes it; 0 where it decodes none. Built once.
class DoubleByteTable {
 public:
  DoubleByteTable() {
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
        const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        wchar_t wide[2] = {};
        if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, code, 2, wide, 2) == 1) {
          table_[Index(lead, trail)] = wide[0];
        }
      }
    }
  }
  char16_t Decode(unsigned char lead, unsigned char trail) const {
    return table_[Index(lead, trail)];
  }

 private:
  static size_t Index(unsigned lead, unsigned trail) { return (lead - 0x80) * 0xC0 + trail - 0x40; }
  std::array<char16_t, 0x80 * 0xC0> table_{};
};

const DoubleByteTable& DoubleBytes() {
  static const DoubleByteTable table;
  return table;
}

// The character at `pos`, or nullopt (and `pos` unchanged) when no character starts there.
std::optional<char32_t> DecodeCp932(std::string_view s, size_t& pos) {
  const auto b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) {
    ++pos;
    return b;
  }
  if (b >= 0xA1 && b <= 0xDF) {  // halfwidth katakana
    ++pos;
    return 0xFF61 + (b - 0xA1);
  }
  if (!IsCp932LeadByte(b) || pos + 1 >= s.size()) return std::nullopt;
  const auto trail = static_cast<unsigned char>(s[pos + 1]);
  if (!IsTrailByte(trail)) return std::nullopt;
  const char16_t c = DoubleBytes().Decode(b, trail);
  if (c == 0) return std::nullopt;
  pos += 2;
  return c;
}

// Code points as code page 932, all of them exactly or nothing.
std::optional<AnsiString> EncodeAll(const std::u32string& text) {
  if (text.empty()) return AnsiString();
  std::wstring wide;
  wide.reserve(text.size());
  for (char32_t c : text) {
    // Above the BMP there is nothing; U+FFFD must not pass as the '?' Windows puts for it.
    if (c > 0xFFFF || c == kReplacementCharacter || IsWindowsOnlyCharacter(c)) return std::nullopt;
    for (const auto& [from, to] : kOneWay) {
      if (c == from) c = to;
    }
    wide += static_cast<wchar_t>(c);
  }
  const int wideLength = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr,
                                       0, nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return std::nullopt;
  AnsiString out(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, out.data(), size,
                          nullptr, &usedDefault) != size ||
      usedDefault) {
    return std::nullopt;
  }
  return out;
}

// Each character that has no form, and each entry of `text` that is no character, becomes '?'.
AnsiString EncodeLossy(const std::vector<std::optional<char32_t>>& text) {
  std::u32string all;
  for (const auto& c : text) {
    if (!c) break;
    all += *c;
  }
  if (all.size() == text.size()) {
    if (std::optional<AnsiString> whole = EncodeAll(all)) return *whole;
  }
  AnsiString out;
  for (const auto& c : text) {
    const std::optional<AnsiString> one = c ? EncodeAll(std::u32string(1, *c)) : std::nullopt;
    out += one ? *one : AnsiString("?");
  }
  return out;
}

template <typename Out, typename Append>
std::optional<Out> DecodeCp932Strict(std::string_view cp932, Append append) {
  Out out;
  size_t pos = 0;
  while (pos < cp932.size()) {
    const std::optional<char32_t> c = DecodeCp932(cp932, pos);
    if (!c) return std::nullopt;
    append(out, *c);
  }
  return out;
}

template <typename Out, typename Append>
Out DecodeCp932Lossy(std::string_view cp932, Append append) {
  Out out;
  size_t pos = 0;
  while (pos < cp932.size()) {
    const std::optional<char32_t> c = DecodeCp932(cp932, pos);
    if (!c) ++pos;  // a bad byte alone; what follows it is read afresh
    append(out, c.value_or(kReplacementCharacter));
  }
  return out;
}

}  // namespace

std::optional<AnsiString> Utf8ToCp932(std::string_view utf8) {
  std::u32string text;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const std::optional<char32_t> c = DecodeUtf8(utf8, pos);
    if (!c) return std::nullopt;
    text += *c;
  }
  return EncodeAll(text);
}

AnsiString Utf8ToCp932Lossy(std::string_view utf8) {
  std::vector<std::optional<char32_t>> text;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const std::optional<char32_t> c = DecodeUtf8(utf8, pos);
    if (!c) ++pos;  // each byte of broken UTF-8 on its own
    text.push_back(c);
  }
  return EncodeLossy(text);
}

std::string Cp932ToUtf8(std::string_view cp932) {
  return DecodeCp932Lossy<std::string>(cp932, AppendUtf8);
}

std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932) {
  return DecodeCp932Strict<std::string>(cp932, AppendUtf8);
}

std::optional<std::wstring> Cp932ToWide(std::string_view cp932) {
  return DecodeCp932Strict<std::wstring>(cp932, AppendUtf16<std::wstring>);
}

std::wstring Cp932ToWideLossy(std::string_view cp932) {
  return DecodeCp932Lossy<std::wstring>(cp932, AppendUtf16<std::wstring>);
}

AnsiString WideToCp932Lossy(std::wstring_view wide) {
  std::vector<std::optional<char32_t>> text;
  size_t pos = 0;
  while (pos < wide.size()) {
    const char32_t c = DecodeUtf16(wide, pos);
    text.push_back(c == kReplacementCharacter ? std::nullopt : std::optional<char32_t>(c));
  }
  return EncodeLossy(text);
}
