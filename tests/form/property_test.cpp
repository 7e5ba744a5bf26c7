// Round-trip properties over many random saves (fixed seeds, so every failure reproduces):
// a save whose values all lie in range comes back from open + Save As with only the bytes the
// format forces changed, and random edits through the window change only the bytes of the
// fields that were edited.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "services/cp932.h"
#include "save_helpers.h"
#include "support.h"

namespace {

constexpr int kSaves = 200;
constexpr std::array<int, 13> kDaysInMonth = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int Uniform(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// One code page 932 character: ASCII, half-width katakana or a double-byte character that the
// code page really assigns.
std::string RandomCharacter(std::mt19937& random) {
  switch (Uniform(random, 0, 2)) {
    case 0:
      return std::string(1, static_cast<char>(Uniform(random, 0x20, 0x7E)));
    case 1:
      return std::string(1, static_cast<char>(Uniform(random, 0xA1, 0xDF)));
    default:
      for (;;) {
        const int lead =
            Uniform(random, 0, 1) == 0 ? Uniform(random, 0x81, 0x9F) : Uniform(random, 0xE0, 0xFC);
        const int trail = Uniform(random, 0x40, 0xFB);
        if (trail == 0x7F) continue;
        const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
        if (Cp932ToUtf8Strict(pair)) return pair;
      }
  }
}

// A valid name of exactly `length` bytes (a double-byte character never sticks out).
std::string RandomName(std::mt19937& random, size_t length) {
  std::string name;
  while (name.size() < length) {
    std::string character = RandomCharacter(random);
    if (name.size() + character.size() > length) continue;
    name += character;
  }
  return name;
}

struct RandomSave {
  std::vector<uint8_t> bytes;
  size_t nameLength = 0;
};

// Random bytes everywhere, and every field the editor reads set to a value in its range.
RandomSave InRangeRandomSave(std::mt19937& random) {
  RandomSave save;
  const size_t size = static_cast<size_t>(Uniform(random, 8177, 12000));
  save.bytes.resize(size);
  for (uint8_t& byte : save.bytes) byte = static_cast<uint8_t>(Uniform(random, 0, 255));
  const auto word = [&](size_t offset, int value) {
    save.bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    save.bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
  };
  for (size_t k = 0; k < 13; ++k) word(4680 + 2 * k, Uniform(random, 0, 255));
  const int stored = Uniform(random, 4, 15);
  const int month = stored > 12 ? stored - 12 : stored;
  word(4242, stored * 100 + Uniform(random, 1, kDaysInMonth[static_cast<size_t>(month)]));
  word(4266, Uniform(random, 0, 23) * 100 + Uniform(random, 0, 55));
  word(4252, Uniform(random, 0, 9999));
  for (const std::vector<size_t>& category : kItemOffsets) {
    for (size_t offset : category)
      save.bytes[offset] = static_cast<uint8_t>(Uniform(random, 0, 15));
  }
  save.nameLength = static_cast<size_t>(Uniform(random, 0, 16));
  const std::string name = RandomName(random, save.nameLength);
  std::copy(name.begin(), name.end(), save.bytes.begin() + 8160);
  if (save.nameLength < 16) save.bytes[8160 + save.nameLength] = 0;
  return save;
}

class PropertyTest : public FormTest {};

TEST_F(PropertyTest, InRangeSavesComeBackWithOnlyTheForcedBytesChanged) {
  const std::string path = temp.File("Flag01");
  for (int seed = 0; seed < kSaves; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(static_cast<unsigned>(seed));
    const RandomSave save = InRangeRandomSave(random);
    WriteBytes(path, save.bytes);
    Open(path);
    SaveAs(path);
    ASSERT_TRUE(TakeBoxes().empty());

    const std::vector<uint8_t> written = ReadBytes(path);
    std::set<size_t> allowed = {4237};
    if (save.nameLength == 16) allowed.insert(8176);
    for (size_t at : Differences(save.bytes, written)) {
      EXPECT_TRUE(allowed.contains(at)) << at;
    }
    EXPECT_EQ(written.at(4237), (save.bytes[4236] & 0x80) != 0 ? 0xFF : 0x00);
    if (save.nameLength == 16) {
      EXPECT_EQ(written.at(8176), 0);
    }
  }
}

// The bytes a field pair writes: the pair's own field, or for an item row the item byte of the
// category on view.
std::vector<size_t> BytesOfPair(const EditorForm& form, int pair) {
  if (pair <= 13) return {4680 + 2 * static_cast<size_t>(pair - 1)};  // the low byte only
  if (pair == 14 || pair == 15) return {4242, 4243, 4236, 4237};      // the weekday follows
  if (pair == 16 || pair == 17) return {4266, 4267};
  if (pair == 18) return {4252, 4253};
  const auto category = static_cast<size_t>(form.CurrentCategory);
  return {kItemOffsets[category][static_cast<size_t>(pair - 19)]};
}

// What a user might type into a box: numbers in and out of range, signs, spaces, junk, nothing;
// never longer than the box takes.
std::string RandomTyping(std::mt19937& random, int maxLength) {
  std::string text;
  switch (Uniform(random, 0, 3)) {
    case 0:
      text = std::to_string(Uniform(random, -50, 1000000));
      break;
    case 1: {
      static const std::string kBytes = "0123456789+- \tx";
      const int length = Uniform(random, 0, maxLength);
      for (int i = 0; i < length; ++i) {
        text +=
            kBytes[static_cast<size_t>(Uniform(random, 0, static_cast<int>(kBytes.size()) - 1))];
      }
      break;
    }
    case 2:
      text = std::to_string(Uniform(random, 0, 99));
      break;
    default:
      break;
  }
  return text.substr(0, static_cast<size_t>(maxLength));
}

TEST_F(PropertyTest, RandomEditsChangeOnlyTheEditedFields) {
  const std::string path = temp.File("Flag02");
  for (int seed = 0; seed < kSaves; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(static_cast<unsigned>(1000 + seed));
    const RandomSave save = InRangeRandomSave(random);
    WriteBytes(path, save.bytes);
    Open(path);
    ASSERT_TRUE(form->SaveAsCommand.Enabled());

    std::set<size_t> allowed = {4237};
    if (save.nameLength == 16) allowed.insert(8176);
    const int edits = Uniform(random, 1, 12);
    for (int e = 0; e < edits; ++e) {
      const int action = Uniform(random, 0, 9);
      if (action == 0) {
        form->CategoryButtons[static_cast<size_t>(Uniform(random, 0, 6))].UserClick();
        continue;
      }
      if (action == 1) {
        form->NameEdit.UserSetText(RandomName(random, static_cast<size_t>(Uniform(random, 0, 16))));
        for (size_t at = 8160; at <= 8176; ++at) allowed.insert(at);
        continue;
      }
      // A pair the user can reach: item rows past the category's count are hidden.
      int pair = 0;
      do {
        pair = Uniform(random, 1, 23);
      } while (pair >= 19 && !form->FieldPairs()[static_cast<size_t>(pair - 1)]->Edit.Visible());
      const size_t index = static_cast<size_t>(pair - 1);
      if (action <= 5) {
        TMaskEdit& edit = form->FieldPairs()[index]->Edit;
        edit.UserSetText(RandomTyping(random, edit.MaxLength()));
      } else {
        const auto button = Uniform(random, 0, 1) == 0 ? TUDBtnType::Next : TUDBtnType::Prev;
        const int steps = Uniform(random, 1, 40);
        for (int s = 0; s < steps; ++s) form->FieldPairs()[index]->Spin.UserStep(button);
      }
      for (size_t at : BytesOfPair(*form, pair)) allowed.insert(at);
    }
    std::vector<int> shown;
    for (size_t pair = 0; pair < 18; ++pair)
      shown.push_back(form->FieldPairs()[pair]->Spin.Position());
    const std::string name = form->NameEdit.Text();

    SaveAs(path);
    ASSERT_TRUE(TakeBoxes().empty());
    const std::vector<uint8_t> written = ReadBytes(path);
    for (size_t at : Differences(save.bytes, written)) {
      EXPECT_TRUE(allowed.contains(at)) << at;
    }

    // What was on view is what the file now holds: opened again, every value comes back.
    Open(path);
    for (size_t pair = 0; pair < 18; ++pair) {
      EXPECT_EQ(form->FieldPairs()[pair]->Spin.Position(), shown[pair]) << "pair " << pair + 1;
    }
    EXPECT_EQ(form->NameEdit.Text(), name);
  }
}

}  // namespace
