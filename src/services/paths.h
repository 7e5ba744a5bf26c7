#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "services/ansi_string.h"

// This platform's path separator; the folder/name split of chosen paths looks for it.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
// Every character that ends a folder's name in a path given to the program.
inline constexpr std::string_view kPathSeparators = "\\/:";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kPathSeparators = "/";
#endif

// A path in the program's UTF-8 for the standard library, which on Windows would read a narrow
// string in the system's code page instead; and back.
inline std::filesystem::path Utf8Path(const std::string& utf8) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
  return std::filesystem::path(utf8);
#endif
}
inline std::string PathUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

// What a file dialog gives back for a path named on a command line: the full path, made
// absolute against the current folder, in code page 932. A character code page 932 cannot hold
// exactly becomes '?', so the file service refuses the path with the window's own message
// instead of opening a look-alike.
AnsiString DialogPath(const std::string& argument);
