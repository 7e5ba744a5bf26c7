#pragma once

#include <string_view>

// ASCII letter case, the only case the registry and Windows file names fold here. Bytes outside
// A-Z are left alone, so UTF-8 text stays whole; code page 932 text must skip trail bytes, which
// can look like letters, itself.

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}
