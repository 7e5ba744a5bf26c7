#pragma once

// Text at the edge of the Windows API, for the Windows services only. The program's own text is
// code page 932; the file system's names outside it (the backup folder) are UTF-8, as on Linux;
// Windows takes UTF-16.

#include <optional>
#include <string>
#include <string_view>

#include "services/ansi_string.h"
#include "services/utf8.h"

// Exactly, or nullopt when `cp932` is not valid code page 932 (the verdict of Cp932ToUtf8Strict).
std::optional<std::wstring> Cp932ToWide(std::string_view cp932);
// Never fails: U+FFFD for each bad byte, as Cp932ToUtf8.
std::wstring Cp932ToWideLossy(std::string_view cp932);
// '?' for each character without a code page 932 form, a lone surrogate included.
AnsiString WideToCp932Lossy(std::wstring_view wide);

// nullopt when `utf8` is not well-formed.
inline std::optional<std::wstring> Utf8ToWide(std::string_view utf8) {
  return Utf8ToUtf16Units<std::wstring>(utf8, true);
}
// A lone surrogate becomes U+FFFD.
inline std::string WideToUtf8(std::wstring_view wide) { return Utf16UnitsToUtf8(wide); }
