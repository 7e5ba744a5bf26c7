#include <optional>

#include "services/cp932.h"
#include "services/wine.h"

// On Windows the game's registry entry already holds a folder of this machine; only the
// separators at its end go, as the Linux form has none.
std::optional<AnsiString> WinePathToNative(const AnsiString& windowsPath, const std::string&) {
  // Where the text stops once its trailing backslashes are gone; the trail byte of a
  // double-byte character ("表" is 0x95 0x5C) is no backslash.
  size_t end = 0;
  for (size_t i = 0; i < windowsPath.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(windowsPath[i])) && i + 1 < windowsPath.size()) {
      end = ++i + 1;
    } else if (windowsPath[i] != '\\') {
      end = i + 1;
    }
  }
  // "C:\" keeps its backslash: "C:" alone names the drive's current folder.
  if (end == 2 && windowsPath[1] == ':' && windowsPath.size() > 2) end = 3;
  if (end == 0) return std::nullopt;
  return windowsPath.substr(0, end);
}
