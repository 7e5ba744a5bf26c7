#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// What --json prints: members in the order they are added.
using Json = nlohmann::ordered_json;

// A text as a JSON string. The texts come from code page 932 with U+FFFD for what it cannot
// hold, so they are UTF-8 already; a byte that is not still becomes U+FFFD, one for each byte.
Json JsonText(std::string_view utf8);

// A box's text as a JSON number when it is a plain decimal number of at most nine digits
// (no leading zero, an optional minus), as a JSON string otherwise.
Json JsonNumberOrText(std::string_view text);

// The whole document as printed: two-space indent, UTF-8 as it is, a line break at the end.
std::string JsonDocument(const Json& document);
