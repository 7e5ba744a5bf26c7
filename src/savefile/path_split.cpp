#include "savefile/path_split.h"

#include <utility>

#include "services/cp932.h"
#include "services/paths.h"

std::optional<PathParts> SplitPath(const AnsiString& path) {
  // Walk the characters from the front so that a trail byte is never mistaken for a
  // separator; remember the last separator that is not the path's last byte.
  std::optional<size_t> cut;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(byte) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (path[i] == kPathSeparator && i + 1 < path.size()) cut = i;
  }
  if (!cut) return std::nullopt;
  return PathParts{path.substr(0, *cut + 1), path.substr(*cut + 1)};
}

void ApplyPathSplit(const AnsiString& path, AnsiString& folder, AnsiString& name) {
  if (std::optional<PathParts> parts = SplitPath(path)) {
    folder = std::move(parts->folder);
    name = std::move(parts->name);
  }
}
