#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "services/cp932.h"
#include "save_helpers.h"
#include "support.h"

namespace {

class InventoryTest : public FormTest {
 protected:
  std::array<TLabel*, 5> Labels() {
    return {&form->ItemLabels[0], &form->ItemLabels[1], &form->ItemLabels[2], &form->ItemLabels[3],
            &form->ItemLabels[4]};
  }
  TMaskEdit& Edit(size_t slot) { return form->FieldPairs()[18 + slot]->Edit; }
  TUpDown& Spinner(size_t slot) { return form->FieldPairs()[18 + slot]->Spin; }

  std::vector<bool> DownStates() {
    std::vector<bool> down;
    for (const TSpeedButton& button : form->CategoryButtons) down.push_back(button.Down());
    return down;
  }
};

TEST_F(InventoryTest, ButtonsBeforeAnyOpenOnlyShowThemselvesPressed) {
  for (size_t c = 0; c < 7; ++c) {
    const WindowState before = StateOf(*form);
    form->CategoryButtons[c].UserClick();
    WindowState expected = before;
    expected.buttonsDown.assign(7, false);
    expected.buttonsDown[c] = true;
    EXPECT_EQ(StateOf(*form), expected) << "button " << c + 1;
  }
  for (size_t slot = 0; slot < 5; ++slot) {
    EXPECT_TRUE(Edit(slot).Visible());
    EXPECT_TRUE(Spinner(slot).Visible());
    EXPECT_EQ(Edit(slot).Text(), "");
    EXPECT_EQ(Labels()[slot]->Caption(), "");
  }
}

TEST_F(InventoryTest, EachCategoryShowsItsNamesAndCountsAndHidesUnusedRows) {
  Open(Put("Flag01", InRangeSave().Bytes()));
  const std::array<std::vector<const char*>, 7> names = {{
      {"月夜の詩集", "月夜の小説", "パズルブック", "流行語辞典", "風景写真集"},
      {"木彫りのオルゴール", "硝子のオルゴール"},
      {"革の小銭入れ", "木でできた人形", "手編みのマフラー", "小さな鉢植え"},
      {"銀の髪飾り", "銀の腕輪", "金の髪飾り", "金の腕輪"},
      {"喉の薬", "胃の薬", "熱の薬"},
      {"白い帽子", "赤い手袋", "青い靴下", "黒い上着"},
      {"四つ葉の栞", "古い鍵"},
  }};
  // Shown in an order that makes each category follow one with more rows and one with fewer.
  for (size_t c : {6u, 0u, 1u, 2u, 4u, 3u, 5u, 0u}) {
    SCOPED_TRACE(c);
    form->CategoryButtons[c].UserClick();
    EXPECT_EQ(form->CurrentCategory, static_cast<int>(c));
    std::vector<bool> down(7, false);
    down[c] = true;
    EXPECT_EQ(DownStates(), down);
    for (size_t slot = 0; slot < 5; ++slot) {
      const bool used = slot < names[c].size();
      EXPECT_EQ(Labels()[slot]->Caption(), used ? Sjis(names[c][slot]) : "");
      EXPECT_TRUE(Labels()[slot]->Visible());
      EXPECT_EQ(Edit(slot).Visible(), used);
      EXPECT_EQ(Spinner(slot).Visible(), used);
      if (used) {
        const int count = static_cast<int>((5 * c + slot) % 16);
        EXPECT_EQ(Edit(slot).Text(), std::to_string(count));
        EXPECT_EQ(Spinner(slot).Position(), count);
      }
    }
  }
  EXPECT_EQ(form->Image.Bytes(), InRangeSave().Bytes());  // showing alone changes no byte
}

TEST_F(InventoryTest, CountsSurviveSwitchingAwayAndBack) {
  Open(Put("Flag01", InRangeSave().Bytes()));
  Edit(4).UserSetText("12");  // category 0, slot 4: byte 420
  form->CategoryButtons[1].UserClick();
  EXPECT_EQ(form->Image.Bytes().at(420), 12);  // stored on leaving, nothing saved yet
  Spinner(1).UserStep(TUDBtnType::Next);       // category 1, slot 1: byte 422, 6 -> 7
  form->CategoryButtons[0].UserClick();
  EXPECT_EQ(form->Image.Bytes().at(422), 7);
  EXPECT_EQ(Edit(4).Text(), "12");
  EXPECT_EQ(Spinner(4).Position(), 12);
  // The hidden rows came back with category 0's counts.
  EXPECT_TRUE(Edit(2).Visible());
  EXPECT_EQ(Edit(2).Text(), "2");
  form->CategoryButtons[1].UserClick();
  EXPECT_EQ(Edit(1).Text(), "7");
  // Hidden rows keep what the last category put there and are not stored.
  EXPECT_EQ(Edit(4).Text(), "12");
  Edit(0).UserSetText("3");
  form->CategoryButtons[1].UserClick();  // pressing the pressed button stores and shows again
  EXPECT_EQ(form->Image.Bytes().at(421), 3);
  EXPECT_EQ(Edit(0).Text(), "3");
  EXPECT_EQ(form->Image.Bytes().at(420), 12);
}

TEST_F(InventoryTest, CountsOutsideTheRangeShowClampedAndAreStoredOnlyWithTheirCategory) {
  SaveBuilder save = InRangeSave();
  save.Byte(416, 0xFF).Byte(417, 0x20).Byte(418, 0x80).Byte(419, 0x7F);
  save.Byte(415, 0xFF).Byte(444, 0x20);  // category 6, never shown
  Open(Put("Flag01", save.Bytes()));

  const std::pair<std::string, int> shown[] = {{"0", 0}, {"15", 15}, {"0", 0}, {"15", 15}};
  for (size_t slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(Edit(slot).Text(), shown[slot].first);
    EXPECT_EQ(Spinner(slot).Position(), shown[slot].second);
  }
  EXPECT_EQ(form->Image.Bytes(), save.Bytes());  // untouched until the category is stored

  form->CategoryButtons[2].UserClick();
  EXPECT_EQ(form->Image.Bytes().at(416), 0);
  EXPECT_EQ(form->Image.Bytes().at(417), 15);
  EXPECT_EQ(form->Image.Bytes().at(418), 0);
  EXPECT_EQ(form->Image.Bytes().at(419), 15);
  EXPECT_EQ(form->Image.Bytes().at(415), 0xFF);
  EXPECT_EQ(form->Image.Bytes().at(444), 0x20);
  const std::vector<size_t> changed = Differences(form->Image.Bytes(), save.Bytes());
  EXPECT_EQ(changed, (std::vector<size_t>{416, 417, 418, 419}));
}

TEST_F(InventoryTest, OpeningASecondSaveShowsItsOwnFirstCategory) {
  Open(Put("Flag01", InRangeSave().Bytes()));
  form->CategoryButtons[3].UserClick();
  for (size_t slot = 0; slot < 4; ++slot) Edit(slot).UserSetText("14");

  SaveBuilder second = InRangeSave();
  for (size_t offset = 415; offset <= 451; ++offset) second.Byte(offset, 1);
  Open(Put("Flag02", second.Bytes()));

  EXPECT_EQ(form->CurrentCategory, 0);
  EXPECT_EQ(DownStates(), (std::vector<bool>{true, false, false, false, false, false, false}));
  for (size_t slot = 0; slot < 5; ++slot) {
    EXPECT_TRUE(Edit(slot).Visible());
    EXPECT_EQ(Edit(slot).Text(), "1");
    EXPECT_EQ(Labels()[slot]->Caption().empty(), false);
  }
  EXPECT_EQ(form->Image.Bytes(), second.Bytes());
  // Leaving category 0 stores its own counts, not the first save's.
  form->CategoryButtons[3].UserClick();
  EXPECT_EQ(form->Image.Bytes(), second.Bytes());
  EXPECT_EQ(Edit(0).Text(), "1");
}

}  // namespace
