#pragma once

#include <string_view>

// True when `text` is exactly one JSON value (RFC 8259 syntax, surrounding white space
// allowed). A checker only: enough to tell that the command line's output parses.
bool IsValidJson(std::string_view text);
