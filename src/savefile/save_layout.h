#pragma once

// Where the editor finds each field of a save image. Opening and saving take every offset
// from this one table; every byte not named here is written back as it was read.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "resources/tables.h"

// A run of bytes in the image. Numbers are little-endian; `isSigned` says how a read of
// `width` bytes (1 or 2) is extended.
struct ImageField {
  uint32_t offset = 0;
  uint32_t width = 0;
  bool isSigned = false;

  constexpr uint32_t End() const { return offset + width; }
};

struct SaveImageLayout {
  ImageField flagMarker;      // the flag file's marker (flag_file_format.h): never a save
  ImageField weekdayRead;     // one byte, sign-extended into WeekdayValue
  ImageField weekdayWritten;  // written back as a whole word
  ImageField date;            // month × 100 + day; January to March stored as 13 to 15
  ImageField money;           // in units of 100
  ImageField time;            // hour × 100 + minute
  ImageField heroineRead;     // heroine 0; heroine k is `heroineStride` × k further on
  ImageField heroineWritten;  // only the low byte goes back; the high byte stays as read
  uint32_t heroineStride;
  int heroineCount;
  ImageField name;            // code page 932, NUL-terminated when shorter than the field
  ImageField nameTerminator;  // the NUL after a name that fills the whole field
  ImageField itemGap;         // between the two runs of item bytes; never touched
  // One signed byte per item, [category][slot]; slots past the category's count are unused.
  std::array<std::array<ImageField, kRowsPerCategory>, kCategoryCount> items;
  uint32_t minimumSize;  // every field above lies below this
};

namespace save_layout_detail {
constexpr ImageField Item(uint32_t offset) { return {offset, 1, true}; }
}  // namespace save_layout_detail

inline constexpr SaveImageLayout kSaveLayout = [] {
  using save_layout_detail::Item;
  SaveImageLayout layout{};
  layout.flagMarker = {0, 12, false};
  layout.weekdayRead = {4236, 1, true};
  layout.weekdayWritten = {4236, 2, true};
  layout.date = {4242, 2, false};
  layout.money = {4252, 2, false};
  layout.time = {4266, 2, false};
  layout.heroineRead = {4680, 2, false};
  layout.heroineWritten = {4680, 1, false};
  layout.heroineStride = 2;
  layout.heroineCount = 13;
  layout.name = {8160, 16, false};
  layout.nameTerminator = {8176, 1, false};
  layout.itemGap = {431, 13, false};
  // Categories 0 to 3 run from 416, categories 4 and 5 from 445; category 6 sits apart, one
  // byte before each run.
  layout.items = {{
      {Item(416), Item(417), Item(418), Item(419), Item(420)},
      {Item(421), Item(422)},
      {Item(423), Item(424), Item(425), Item(426)},
      {Item(427), Item(428), Item(429), Item(430)},
      {Item(445), Item(446), Item(447)},
      {Item(448), Item(449), Item(450), Item(451)},
      {Item(415), Item(444)},
  }};
  layout.minimumSize = layout.nameTerminator.End();
  return layout;
}();

// Saves are 8 KiB and the flag file a few; anything far larger is refused unread.
inline constexpr uint32_t kMaxGameFileSize = 16u << 20;

static_assert(kSaveLayout.minimumSize == 8177);
static_assert(kSaveLayout.name.End() == kSaveLayout.nameTerminator.offset);
static_assert(kSaveLayout.items[3][3].End() == kSaveLayout.itemGap.offset);
static_assert(kSaveLayout.itemGap.End() == kSaveLayout.items[6][1].offset);

// Heroine k's field, as read or as written.
constexpr ImageField HeroineField(ImageField first, int k) {
  return {first.offset + kSaveLayout.heroineStride * static_cast<uint32_t>(k), first.width,
          first.isSigned};
}

// The field's bytes as an unsigned little-endian number (width 1 or 2).
inline uint16_t ReadUnsigned(const std::vector<uint8_t>& image, ImageField field) {
  if (field.width == 1) return image.at(field.offset);
  return static_cast<uint16_t>(image.at(field.offset) | image.at(field.offset + 1) << 8);
}

// The field's bytes as a signed number, sign-extended from its width.
inline int16_t ReadSigned(const std::vector<uint8_t>& image, ImageField field) {
  if (field.width == 1) return static_cast<int8_t>(image.at(field.offset));
  return static_cast<int16_t>(ReadUnsigned(image, field));
}

// Writes the low `width` bytes of `value`, little-endian.
inline void WriteNumber(std::vector<uint8_t>& image, ImageField field, int value) {
  const auto bits = static_cast<uint32_t>(value);
  image.at(field.offset) = static_cast<uint8_t>(bits & 0xFF);
  if (field.width == 2) image.at(field.offset + 1) = static_cast<uint8_t>(bits >> 8 & 0xFF);
}
