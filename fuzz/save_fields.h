#pragma once

// Which bytes of a save Save As writes: the fields of the layout, nothing else. Written out from
// the layout table by the fuzzers, so that a field the program writes and the table does not
// name shows up as a byte changed outside the fields.

#include <cstdint>
#include <vector>

#include "resources/tables.h"
#include "savefile/save_layout.h"

namespace fuzz {

inline std::vector<bool> WrittenBytes(size_t size) {
  std::vector<bool> written(size, false);
  const auto mark = [&](ImageField field) {
    for (uint32_t at = field.offset; at < field.End() && at < size; ++at) written[at] = true;
  };
  for (size_t c = 0; c < kCategoryCount; ++c) {
    for (size_t s = 0; s < static_cast<size_t>(ItemCounts[c]); ++s) mark(kSaveLayout.items[c][s]);
  }
  mark(kSaveLayout.weekdayWritten);
  mark(kSaveLayout.date);
  mark(kSaveLayout.money);
  mark(kSaveLayout.time);
  for (int k = 0; k < kSaveLayout.heroineCount; ++k) {
    mark(HeroineField(kSaveLayout.heroineWritten, k));
  }
  mark(kSaveLayout.name);
  mark(kSaveLayout.nameTerminator);
  return written;
}

// Every byte the editor reads a field from or writes one to, in order: what the save-model
// fuzzer takes from its input (the rest of the save is a fixed pattern).
inline std::vector<uint32_t> FieldOffsets() {
  std::vector<bool> used = WrittenBytes(kSaveLayout.minimumSize);
  for (int k = 0; k < kSaveLayout.heroineCount; ++k) {
    const ImageField heroine = HeroineField(kSaveLayout.heroineRead, k);
    for (uint32_t at = heroine.offset; at < heroine.End(); ++at) used[at] = true;
  }
  std::vector<uint32_t> offsets;
  for (uint32_t at = 0; at < used.size(); ++at) {
    if (used[at]) offsets.push_back(at);
  }
  return offsets;
}

}  // namespace fuzz
