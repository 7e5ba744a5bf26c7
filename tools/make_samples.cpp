// Writes the made-up sample files of the repository: a save "Flag01" and a flag file "Flag08".
// Usage: make-samples FOLDER. The output is the same on every run, byte for byte; the files in
// samples/ are exactly what this writes.

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "services/cp932.h"
#include "savefile/flag_file_format.h"
#include "savefile/save_layout.h"

namespace {

// Every byte the editor does not know gets a fixed non-zero pattern, so that a round trip
// through the editor shows any byte it should not have touched.
class Pattern {
 public:
  explicit Pattern(uint32_t seed) : state_(seed) {}
  uint8_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    const auto byte = static_cast<uint8_t>(state_ >> 11 & 0xFF);
    return byte != 0 ? byte : 0x5A;
  }

 private:
  uint32_t state_;
};

constexpr size_t kSaveSize = 8192;
constexpr size_t kFlagFileSize = 4096;

std::vector<uint8_t> MakeSave() {
  std::vector<uint8_t> image(kSaveSize);
  Pattern pattern(0x7A5E11EDu);
  for (uint8_t& byte : image) byte = pattern.Next();

  constexpr std::array<int, 13> kHeroines = {128, 72,  201, 45,  160, 99, 230,
                                             12,  180, 57,  140, 255, 7};
  for (int k = 0; k < kSaveLayout.heroineCount; ++k) {
    WriteNumber(image, HeroineField(kSaveLayout.heroineRead, k), kHeroines[static_cast<size_t>(k)]);
  }

  // 14 February: February is stored as month 14, after December. Day 14 of month 2 falls on
  // weekday (14 + 5) mod 7 = 5, a Friday.
  WriteNumber(image, kSaveLayout.date, 14 * 100 + 14);
  WriteNumber(image, kSaveLayout.weekdayWritten, 5);
  WriteNumber(image, kSaveLayout.time, 16 * 100 + 45);
  WriteNumber(image, kSaveLayout.money, 1234);

  const AnsiString name = Sjis("ユウキ");
  std::memcpy(image.data() + kSaveLayout.name.offset, name.data(), name.size());
  image[kSaveLayout.name.offset + name.size()] = 0;

  // Item counts, category by category in slot order.
  constexpr std::array<int, 24> kItems = {3, 1, 0, 2, 5, 1, 0, 4, 2, 1, 0, 1,
                                          0, 0, 2, 3, 1, 0, 0, 1, 2, 0, 1, 1};
  size_t item = 0;
  for (size_t category = 0; category < kCategoryCount; ++category) {
    for (size_t slot = 0; slot < static_cast<size_t>(ItemCounts[category]); ++slot) {
      WriteNumber(image, kSaveLayout.items[category][slot], kItems[item++]);
    }
  }
  return image;
}

std::vector<uint8_t> MakeFlagFile() {
  std::vector<uint8_t> bytes(kFlagFileSize);
  Pattern pattern(0x0F1A6508u);
  for (uint8_t& byte : bytes) byte = pattern.Next();
  std::memcpy(bytes.data(), kFlagFileMarker, sizeof kFlagFileMarker);
  // Some rooms and pictures open, some not.
  for (const FlagRange& range : kFlagRanges) {
    for (uint32_t offset = range.first; offset <= range.last; ++offset) bytes[offset] &= 1;
  }
  return bytes;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) std::cerr << "make-samples: cannot write " << path << '\n';
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: make-samples FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok =
      Write(folder + "/Flag01", MakeSave()) && Write(folder + "/Flag08", MakeFlagFile());
  return ok ? 0 : 1;
}
