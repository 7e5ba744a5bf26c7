#include "views/cli/json_output.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "services/utf8.h"

Json JsonText(std::string_view utf8) { return ReplaceInvalidUtf8(utf8); }

Json JsonNumberOrText(std::string_view text) {
  const size_t sign = text.starts_with('-') ? 1 : 0;
  const std::string_view digits = text.substr(sign);
  const bool number =
      !digits.empty() && digits.size() < 10 &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      (digits[0] != '0' || digits.size() == 1);
  int64_t value = 0;
  if (!number || std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
    return JsonText(text);
  }
  return value;
}

std::string JsonDocument(const Json& document) {
  // Replacing is only a safety net: every text went through JsonText.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
