#pragma once

#include <string>
#include <string_view>

// A JSON string literal, quotes included, for UTF-8 text. Quotes, backslashes and control
// characters are escaped; a byte that is not part of valid UTF-8 becomes U+FFFD, so the
// output is always valid JSON whatever the input holds.
std::string JsonString(std::string_view utf8);
