#pragma once

#include <string>

#include "platform/ansi_string.h"

// This platform's path separator; the folder/name split of chosen paths looks for it.
inline constexpr char kPathSeparator = '/';

// What a file dialog gives back for a path named on a command line: the full path, made
// absolute against the current folder, in code page 932. A character code page 932 cannot hold
// exactly becomes '?', so the file service refuses the path with the window's own message
// instead of opening a look-alike.
AnsiString DialogPath(const std::string& argument);
