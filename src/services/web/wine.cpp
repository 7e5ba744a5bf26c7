#include "services/wine.h"

// A page sees no Wine prefix: the game's folder is never known, and the file pickers open where
// the browser last left them.
std::optional<AnsiString> WinePathToNative(const AnsiString&, const std::string&) {
  return std::nullopt;
}
