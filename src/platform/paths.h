#pragma once

// This platform's path separator; the folder/name split of chosen paths looks for it.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif
