#pragma once

// The game's flag file: its name, the marker that tells it from a save, and the flag bytes
// that open the music room and every character's pictures. Written down here only.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "savefile/save_layout.h"
#include "services/ascii.h"

inline constexpr std::string_view kFlagFileName = "Flag08";

// The game's flag file by its name, whatever the letter case: the game's own file system ignores
// it. `name` is a base name, in code page 932 or UTF-8 alike.
inline bool IsFlagFileName(std::string_view name) {
  return EqualsIgnoringAsciiCase(name, kFlagFileName);
}

// What the flag file holds in `kSaveLayout.flagMarker`: this text and its NUL.
inline constexpr char kFlagFileMarker[] = "flagini.mes";
static_assert(sizeof kFlagFileMarker == kSaveLayout.flagMarker.width);

struct FlagRange {
  uint32_t first;  // both ends included
  uint32_t last;
};
inline constexpr std::array<FlagRange, 3> kFlagRanges{{{656, 2879}, {3088, 3127}, {3200, 3711}}};
// A file must reach past the last flag to be rewritten.
inline constexpr uint32_t kFlagFileMinSize = kFlagRanges.back().last + 1;

// Whether the bytes start with the flag file's marker; never looks past their end.
inline bool IsFlagFile(const std::vector<uint8_t>& bytes) {
  const ImageField marker = kSaveLayout.flagMarker;
  return bytes.size() >= marker.End() &&
         std::equal(kFlagFileMarker, kFlagFileMarker + marker.width, bytes.begin() + marker.offset);
}
