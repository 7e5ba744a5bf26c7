#include <array>
#include <string>

#include "app/form.h"

namespace {

// The five item rows in reading order: row k is slot k - 1 of the category on view.
struct ItemRow {
  TLabel* label;
  TMaskEdit* edit;
  TUpDown* spinner;
};

std::array<ItemRow, kRowsPerCategory> ItemRows(TForm1& form) {
  return {{{&form.Label19, &form.MaskEdit19, &form.UpDown19},
           {&form.Label20, &form.MaskEdit20, &form.UpDown20},
           {&form.Label21, &form.MaskEdit21, &form.UpDown21},
           {&form.Label22, &form.MaskEdit22, &form.UpDown22},
           {&form.Label23, &form.MaskEdit23, &form.UpDown23}}};
}

// After filling or storing row `row` (1-based): whether the category has no further rows.
// Every category has two to five items, so rows 1 to its count are the ones used.
bool LastRowOf(int16_t category, int row) {
  return row == kRowsPerCategory || (row >= 2 && ItemCounts[static_cast<size_t>(category)] == row);
}

}  // namespace

void TForm1::ShowCategory(int16_t category) {
  if (ItemRowsLive) StoreCategory(CurrentCategory);
  CurrentCategory = category;

  const std::array<ItemRow, kRowsPerCategory> rows = ItemRows(*this);
  const auto c = static_cast<size_t>(category);
  for (size_t slot = 0; slot < rows.size(); ++slot) {
    rows[slot].label->SetCaption(ItemNames[c * kRowsPerCategory + slot]);
  }
  for (size_t slot = 0; slot < rows.size(); ++slot) {
    // A stored count outside 0..15 shows clamped, and the spinner takes the same value.
    const auto count = static_cast<int8_t>(Image.at(ItemSlots[c][slot]));
    rows[slot].edit->SetText(std::to_string(count));
    rows[slot].spinner->SetPosition(count);
    if (LastRowOf(category, static_cast<int>(slot) + 1)) break;
  }
}

void TForm1::ShowAllItemRows() {
  for (const ItemRow& row : ItemRows(*this)) {
    row.spinner->SetVisible(true);
    row.edit->SetVisible(row.spinner->Visible());
  }
}

void TForm1::StoreCategory(int16_t category) {
  const std::array<ItemRow, kRowsPerCategory> rows = ItemRows(*this);
  const auto c = static_cast<size_t>(category);
  for (size_t slot = 0; slot < rows.size(); ++slot) {
    Image.at(ItemSlots[c][slot]) = static_cast<uint8_t>(rows[slot].spinner->Position() & 0xFF);
    if (LastRowOf(category, static_cast<int>(slot) + 1)) break;
  }
}

namespace {

// What every category button does: nothing until a save is held, else show the category
// and hide the rows it does not use.
void ShowCategoryOf(TForm1& form, int16_t category) {
  if (!form.SaveLoaded) return;
  form.ShowCategory(category);
  form.ShowAllItemRows();
  const std::array<ItemRow, kRowsPerCategory> rows = ItemRows(form);
  for (size_t slot = static_cast<size_t>(ItemCounts[static_cast<size_t>(category)]);
       slot < rows.size(); ++slot) {
    rows[slot].spinner->SetVisible(false);
    rows[slot].edit->SetVisible(rows[slot].spinner->Visible());
  }
}

}  // namespace

void TForm1::SpeedButton1Click(TObject*) { ShowCategoryOf(*this, 0); }
void TForm1::SpeedButton2Click(TObject*) { ShowCategoryOf(*this, 1); }
void TForm1::SpeedButton3Click(TObject*) { ShowCategoryOf(*this, 2); }
void TForm1::SpeedButton4Click(TObject*) { ShowCategoryOf(*this, 3); }
void TForm1::SpeedButton5Click(TObject*) { ShowCategoryOf(*this, 4); }
void TForm1::SpeedButton6Click(TObject*) { ShowCategoryOf(*this, 5); }
void TForm1::SpeedButton7Click(TObject*) { ShowCategoryOf(*this, 6); }
