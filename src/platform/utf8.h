#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one UTF-8 decoder and encoder of the program. Well-formed means RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF.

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
