#pragma once

#include <optional>
#include <string>
#include <string_view>

// Bytes as lower-case hex digits, two a byte, and back.
std::string ToHex(std::string_view bytes);
// Nothing when the text has an odd length or a character that is no hex digit.
std::optional<std::string> FromHex(std::string_view hex);
// The value of one hex digit (either case), or -1.
int HexDigitValue(char c);
