#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A parsed JSON value: enough to read back what the command line prints.
struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string string;             // UTF-8, escapes decoded
  std::vector<JsonValue> items;   // an array's values, or an object's values
  std::vector<std::string> keys;  // an object's keys, beside its values in `items`

  // An object's member, or nullptr.
  const JsonValue* Find(std::string_view key) const;
};

// The one JSON value `text` holds (RFC 8259 syntax, surrounding white space allowed), or
// nullopt when it is not exactly one.
std::optional<JsonValue> ParseJson(std::string_view text);

// True when `text` is exactly one JSON value.
bool IsValidJson(std::string_view text);
