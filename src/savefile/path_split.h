#pragma once

#include <optional>

#include "services/ansi_string.h"

struct PathParts {
  AnsiString folder;  // up to and including the last separator
  AnsiString name;    // the rest
};

// Cuts a full path chosen in a file dialog at its last separator. The last byte is never
// taken as the cut, and a separator byte inside a double-byte character does not count.
// Nothing when there is no separator to cut at.
std::optional<PathParts> SplitPath(const AnsiString& path);

// The path split as the file commands apply it: `folder` and `name` take the two halves, or
// keep their values when there is nothing to cut.
void ApplyPathSplit(const AnsiString& path, AnsiString& folder, AnsiString& name);
