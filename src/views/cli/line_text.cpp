#include "views/cli/line_text.h"

#include "services/hex.h"

namespace {

// The control character that starts at `at`, or -1; `length` is its length in bytes.
int ControlAt(std::string_view text, size_t at, size_t& length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  length = 1;
  if (byte(at) < 0x20 || byte(at) == 0x7F) return byte(at);
  // C1 controls: U+0080 to U+009F, C2 80 to C2 9F in UTF-8.
  if (byte(at) == 0xC2 && at + 1 < text.size() && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F) {
    length = 2;
    return byte(at + 1);
  }
  return -1;
}

std::string Escape(int control) {
  switch (control) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default: {
      std::string escaped = "\\x";
      AppendHex(escaped, static_cast<uint8_t>(control));
      return escaped;
    }
  }
}

// Whether a backslash followed by the text at `next` would read as an escape.
bool StartsEscape(std::string_view text, size_t next) {
  if (next >= text.size()) return false;
  const char c = text[next];
  size_t length = 0;
  return c == '\\' || c == 'n' || c == 'r' || c == 't' || c == 'x' ||
         ControlAt(text, next, length) >= 0;
}

}  // namespace

std::string LineText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 1;
    if (const int control = ControlAt(utf8, i, length); control >= 0) {
      out += Escape(control);
    } else {
      out += utf8[i];
      if (utf8[i] == '\\' && StartsEscape(utf8, i + 1)) out += '\\';
    }
    i += length;
  }
  return out;
}
