#include "savefile/save_image.h"

#include <algorithm>

#include "services/cp932.h"

namespace {

// January to March follow December in the game's year.
constexpr int kFirstMonthOfYear = 4;
constexpr int kMonthsPerYear = 12;

const ImageField& ItemField(int category, int slot) {
  return kSaveLayout.items.at(static_cast<size_t>(category)).at(static_cast<size_t>(slot));
}

// How many leading bytes of `name` fit into `limit` without cutting a double-byte character.
size_t FittingBytes(const AnsiString& name, size_t limit) {
  size_t end = 0;
  while (end < name.size()) {
    const bool pair =
        IsCp932LeadByte(static_cast<unsigned char>(name[end])) && end + 1 < name.size();
    const size_t next = end + (pair ? 2 : 1);
    if (next > limit) break;
    end = next;
  }
  return end;
}

}  // namespace

void SaveImage::Release() {
  bytes_.clear();
  bytes_.shrink_to_fit();
}

int SaveImage::Month() const {
  const int month = ReadUnsigned(bytes_, kSaveLayout.date) / 100;
  return month > kMonthsPerYear ? month - kMonthsPerYear : month;
}

int SaveImage::Day() const { return ReadUnsigned(bytes_, kSaveLayout.date) % 100; }

void SaveImage::SetDate(int month, int day) {
  if (month < kFirstMonthOfYear) month += kMonthsPerYear;
  WriteNumber(bytes_, kSaveLayout.date, day + month * 100);
}

uint16_t SaveImage::Heroine(int k) const {
  return ReadUnsigned(bytes_, HeroineField(kSaveLayout.heroineRead, k));
}

void SaveImage::SetHeroine(int k, int value) {
  WriteNumber(bytes_, HeroineField(kSaveLayout.heroineWritten, k), value);
}

int8_t SaveImage::ItemCount(int category, int slot) const {
  return static_cast<int8_t>(ReadSigned(bytes_, ItemField(category, slot)));
}

void SaveImage::SetItemCount(int category, int slot, int count) {
  WriteNumber(bytes_, ItemField(category, slot), count);
}

AnsiString SaveImage::Name() const {
  const auto begin = bytes_.begin() + kSaveLayout.name.offset;
  const auto end = std::find(begin, begin + kSaveLayout.name.width, uint8_t{0});
  return AnsiString(begin, end);
}

void SaveImage::SetName(const AnsiString& name) {
  const size_t length = FittingBytes(name, kSaveLayout.name.width);
  std::copy_n(name.begin(), length, bytes_.begin() + kSaveLayout.name.offset);
  bytes_.at(kSaveLayout.name.offset + length) = 0;
}
