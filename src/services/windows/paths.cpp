#include <windows.h>

#include <optional>
#include <string>

#include "services/cp932.h"
#include "services/paths.h"
#include "services/windows/windows_text.h"

AnsiString DialogPath(const std::string& argument) {
  std::string full = argument;
  // Made absolute as a file dialog gives it back: against the current folder of its drive,
  // with backslashes.
  if (const std::optional<std::wstring> wide = Utf8ToWide(argument); wide && !wide->empty()) {
    const DWORD length = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    std::wstring absolute(length, L'\0');
    const DWORD written =
        length == 0 ? 0 : GetFullPathNameW(wide->c_str(), length, absolute.data(), nullptr);
    if (written > 0 && written < length) {
      absolute.resize(written);
      full = WideToUtf8(absolute);
    }
  }
  return PathToCp932(full);
}
