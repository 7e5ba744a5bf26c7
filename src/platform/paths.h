#pragma once

// This platform's path separator; the folder/name split of chosen paths looks for it.
inline constexpr char kPathSeparator = '/';
