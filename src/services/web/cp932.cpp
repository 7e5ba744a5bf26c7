#include "services/cp932.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "services/utf8.h"

// Code page 932 from tables taken once from glibc's CP932 (tools/make_cp932_table.cpp): a
// browser has no converter of its own that encodes, and the page must convert exactly as the
// Linux programs do.

namespace {

#include "services/web/cp932_table.inc"

constexpr char32_t kFirstKatakana = 0xFF61;  // the single bytes 0xA1-0xDF

bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

size_t DoubleByteIndex(unsigned char lead, unsigned char trail) {
  const unsigned leadIndex = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 0x1Fu;
  const unsigned trailIndex = trail < 0x7F ? trail - 0x40u : trail - 0x41u;
  return leadIndex * 188u + trailIndex;
}

// The code of every BMP character, 0 for none; the lowest code that decodes to a character
// unless the exceptions say otherwise.
class EncodingTable {
 public:
  EncodingTable() {
    for (unsigned b = 0; b < 0x80; ++b) codes_[b] = static_cast<uint16_t>(b);
    for (unsigned b = 0xA1; b <= 0xDF; ++b)
      codes_[kFirstKatakana + b - 0xA1] = static_cast<uint16_t>(b);
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
        const char16_t c = kDoubleByteCharacters[DoubleByteIndex(
            static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))];
        if (c != 0 && codes_[c] == 0) codes_[c] = static_cast<uint16_t>(lead << 8 | trail);
      }
    }
    for (const auto& exception : kEncodingExceptions) codes_[exception.character] = exception.code;
  }
  // The code of `c`; nothing when code page 932 has none. U+0000 is the byte 0.
  std::optional<uint16_t> Code(char32_t c) const {
    if (c == 0) return 0;
    if (c > 0xFFFF || codes_[c] == 0) return std::nullopt;
    return codes_[c];
  }

 private:
  std::array<uint16_t, 0x10000> codes_{};
};

const EncodingTable& Encoding() {
  static const EncodingTable table;
  return table;
}

void AppendCode(AnsiString& out, uint16_t code) {
  if (code > 0xFF) out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

// The character at `pos`, and `pos` moved past it; nothing (and `pos` unchanged) when no
// character starts there.
std::optional<char32_t> DecodeAt(std::string_view s, size_t& pos) {
  const auto b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) {
    ++pos;
    return b;
  }
  if (b >= 0xA1 && b <= 0xDF) {
    ++pos;
    return kFirstKatakana + (b - 0xA1);
  }
  if (!IsCp932LeadByte(b) || pos + 1 >= s.size()) return std::nullopt;
  const auto trail = static_cast<unsigned char>(s[pos + 1]);
  if (!IsTrailByte(trail)) return std::nullopt;
  const char16_t c = kDoubleByteCharacters[DoubleByteIndex(b, trail)];
  if (c == 0) return std::nullopt;
  pos += 2;
  return c;
}

}  // namespace

std::optional<AnsiString> Utf8ToCp932(std::string_view utf8) {
  AnsiString out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const std::optional<char32_t> c = DecodeUtf8(utf8, pos);
    const std::optional<uint16_t> code = c ? Encoding().Code(*c) : std::nullopt;
    if (!code) return std::nullopt;
    AppendCode(out, *code);
  }
  return out;
}

AnsiString Utf8ToCp932Lossy(std::string_view utf8) {
  AnsiString out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const std::optional<char32_t> c = DecodeUtf8(utf8, pos);
    if (!c) ++pos;  // each byte of broken UTF-8 on its own
    const std::optional<uint16_t> code = c ? Encoding().Code(*c) : std::nullopt;
    AppendCode(out, code.value_or('?'));
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  size_t pos = 0;
  while (pos < cp932.size()) {
    const std::optional<char32_t> c = DecodeAt(cp932, pos);
    if (!c) ++pos;  // a bad byte alone; what follows it is read afresh
    AppendUtf8(out, c.value_or(kReplacementCharacter));
  }
  return out;
}

std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932) {
  std::string out;
  size_t pos = 0;
  while (pos < cp932.size()) {
    const std::optional<char32_t> c = DecodeAt(cp932, pos);
    if (!c) return std::nullopt;
    AppendUtf8(out, *c);
  }
  return out;
}
