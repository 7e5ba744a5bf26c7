#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one hex codec of the program.

enum class HexLetters { Lower, Upper };

// Appends the byte's two hex digits.
void AppendHex(std::string& out, uint8_t byte, HexLetters letters = HexLetters::Lower);
// Bytes as lower-case hex digits, two a byte, and back.
std::string ToHex(std::string_view bytes);
// Nothing when the text has an odd length or a character that is no hex digit.
std::optional<std::string> FromHex(std::string_view hex);
// The value of one hex digit (either case), or -1.
int HexDigitValue(char c);
