/*
 * Turns UTF-8 text into a JSON string literal byte by byte. ValidSequenceLength decides whether a
 * byte at 0x80 or above starts a sequence that may be copied whole.
 */
#include "cli/json_text.h"

#include <cstdint>

namespace {

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are not valid).
size_t ValidSequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t codePoint = 0;
  // Leads C0 and C1 would always give overlong forms, and leads from F5 upwards lie past U+10FFFF,
  // so those leads are refused at once.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    codePoint = codePoint << 6 | (byte(i) & 0x3Fu);
  }
  // For example, E0 80 80 decodes to 0, an overlong form, and ED A0 80 decodes to U+D800, a
  // surrogate; both are refused.
  if (length == 3 && (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) {
    return 0;
  }
  if (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) return 0;
  return length;
}

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHexDigits[c >> 4];
          out += kHexDigits[c & 0x0F];
        } else if (c < 0x80) {
          out += static_cast<char>(c);
        } else if (const size_t length = ValidSequenceLength(utf8.substr(i)); length > 0) {
          out.append(utf8.substr(i, length));
          i += length;
          continue;
        } else {
          // Each bad byte becomes one U+FFFD, and the next byte is judged afresh.
          out += "\\ufffd";
        }
        break;
    }
    ++i;
  }
  out += '"';
  return out;
}
