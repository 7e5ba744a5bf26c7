#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "services/cp932.h"
#include "services/utf8.h"

// What the code page conversions mean for the program, the same on every system; the
// conversions themselves are the system's (posix/, windows/ and web/cp932.cpp).

AnsiString Sjis(std::string_view utf8) {
  std::optional<AnsiString> converted = Utf8ToCp932(utf8);
  if (!converted) {
    throw std::logic_error("text literal has no code page 932 form: " + std::string(utf8));
  }
  return *std::move(converted);
}

bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

AnsiString PathToCp932(std::string_view utf8Path) {
  AnsiString path;
  size_t at = 0;
  while (at < utf8Path.size()) {
    // One UTF-8 character at a time; a broken sequence counts one byte at a time.
    const size_t length = std::max<size_t>(Utf8SequenceLength(utf8Path.substr(at)), 1);
    const std::string_view character = utf8Path.substr(at, length);
    at += length;
    const std::optional<AnsiString> converted = Utf8ToCp932(character);
    const std::optional<std::string> back =
        converted ? Cp932ToUtf8Strict(*converted) : std::optional<std::string>();
    path += back && *back == character ? *converted : AnsiString("?");
  }
  return path;
}
