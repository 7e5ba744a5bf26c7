// The save model on its own, with no window: each typed field reads and writes exactly its
// bytes, as the game stores them.

#include "savefile/save_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "save_helpers.h"

namespace {

TEST(SaveImage, ReadsEveryFieldAsTheGameStoresIt) {
  const SaveImage image(InRangeSave().Bytes());
  EXPECT_EQ(image.Month(), 3);  // stored as 15: March follows December
  EXPECT_EQ(image.Day(), 5);
  EXPECT_EQ(image.Weekday(), 3);  // the first byte only; 0x07 after it is not read
  EXPECT_EQ(image.Hour(), 13);
  EXPECT_EQ(image.Minute(), 45);
  EXPECT_EQ(image.MoneyHundreds(), 1234);
  for (int k = 0; k < 13; ++k) EXPECT_EQ(image.Heroine(k), 19 * k + 7) << k;
  for (size_t c = 0; c < kItemOffsets.size(); ++c) {
    for (size_t s = 0; s < kItemOffsets[c].size(); ++s) {
      EXPECT_EQ(image.ItemCount(static_cast<int>(c), static_cast<int>(s)), (5 * c + s) % 16);
    }
  }
  EXPECT_EQ(image.Name(), "Rin");
  EXPECT_TRUE(SaveImage::CanHold(8177));
  EXPECT_FALSE(SaveImage::CanHold(8176));
}

TEST(SaveImage, WritesOnlyTheBytesOfEachField) {
  struct Case {
    const char* name;
    void (*write)(SaveImage&);
    std::vector<std::pair<size_t, uint8_t>> bytes;  // every byte that must change, and to what
  };
  const Case cases[] = {
      {"January goes after December",
       [](SaveImage& i) { i.SetDate(1, 31); },
       {{4242, (13 * 100 + 31) & 0xFF}, {4243, (13 * 100 + 31) >> 8}}},
      {"April is itself",
       [](SaveImage& i) { i.SetDate(4, 1); },
       {{4242, 401 & 0xFF}, {4243, 401 >> 8}}},
      {"weekday as a word", [](SaveImage& i) { i.SetWeekday(-1); }, {{4236, 0xFF}, {4237, 0xFF}}},
      {"time", [](SaveImage& i) { i.SetTime(23, 55); }, {{4266, 2355 & 0xFF}, {4267, 2355 >> 8}}},
      {"money",
       [](SaveImage& i) { i.SetMoneyHundreds(9999); },
       {{4252, 9999 & 0xFF}, {4253, 9999 >> 8}}},
      {"heroine: low byte only", [](SaveImage& i) { i.SetHeroine(12, 0x1FF); }, {{4704, 0xFF}}},
      {"item", [](SaveImage& i) { i.SetItemCount(6, 1, 9); }, {{444, 9}}},
      {"name: the old tail stays after the NUL",
       [](SaveImage& i) { i.SetName("A"); },
       {{8160, 'A'}, {8161, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> before = InRangeSave().Bytes();
    SaveImage image(before);
    c.write(image);
    std::vector<uint8_t> expected = before;
    for (const auto& [offset, value] : c.bytes) expected[offset] = value;
    EXPECT_EQ(Differences(image.Bytes(), expected), std::vector<size_t>{});
  }
}

// Save As writes the month before the day and the hour before the minute, each half keeping the
// other as it stands; whatever the word held before, the result is the whole word's.
TEST(SaveImage, HalvesOfTheDateAndTheTimeWriteWhatTheWholeWordWould) {
  for (const uint16_t old : std::vector<uint16_t>{0, 101, 1505, 9999, 0xFFFF}) {
    for (const auto& [first, second] : {std::pair{1, 31}, {3, 1}, {4, 30}, {12, 0}, {0, 23}}) {
      SCOPED_TRACE(std::to_string(old) + ": " + std::to_string(first) + ", " +
                   std::to_string(second));
      SaveImage halves(SaveBuilder().Word(4242, old).Word(4266, old).Bytes());
      halves.SetMonth(first);
      halves.SetDay(second);
      halves.SetHour(second);
      halves.SetMinute(first * 5 % 60);
      SaveImage whole(SaveBuilder().Bytes());
      whole.SetDate(first, second);
      whole.SetTime(second, first * 5 % 60);
      EXPECT_EQ(halves.Bytes(), whole.Bytes());
    }
  }
}

TEST(SaveImage, ANameIsCutBetweenCharactersAtSixteenBytes) {
  SaveImage image(InRangeSave().Bytes());
  // 15 ASCII bytes and a double-byte character that would end at byte 17.
  image.SetName(std::string(15, 'x') + "\x83\x41");
  EXPECT_EQ(image.Name(), std::string(15, 'x'));
  EXPECT_EQ(image.Bytes().at(8175), 0);
  image.SetName(std::string(16, 'y'));
  EXPECT_EQ(image.Name(), std::string(16, 'y'));
  EXPECT_EQ(image.Bytes().at(8176), 0);
}

}  // namespace
