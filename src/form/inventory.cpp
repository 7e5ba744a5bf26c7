#include <array>
#include <string>

#include "form/editor_form.h"

namespace {

// After filling or storing row `row` (1-based): whether the category has no further rows.
// Every category has two to five items, so rows 1 to its count are the ones used.
bool LastRowOf(int16_t category, int row) {
  return row == kRowsPerCategory || (row >= 2 && ItemCounts[static_cast<size_t>(category)] == row);
}

}  // namespace

void EditorForm::ShowCategory(int16_t category) {
  if (ItemRowsLive) StoreCategory(CurrentCategory);
  CurrentCategory = category;

  const auto c = static_cast<size_t>(category);
  for (size_t slot = 0; slot < ItemRows.size(); ++slot) {
    ItemLabels[slot].SetCaption(ItemNames[c * kRowsPerCategory + slot]);
  }
  for (size_t slot = 0; slot < ItemRows.size(); ++slot) {
    // A stored count outside 0..15 shows clamped, and the spinner takes the same value.
    const int8_t count = Image.ItemCount(category, static_cast<int>(slot));
    ItemRows[slot].Edit.SetText(std::to_string(count));
    ItemRows[slot].Spin.SetPosition(count);
    if (LastRowOf(category, static_cast<int>(slot) + 1)) break;
  }
}

void EditorForm::ShowAllItemRows() {
  for (FieldPair& row : ItemRows) {
    row.Spin.SetVisible(true);
    row.Edit.SetVisible(row.Spin.Visible());
  }
}

void EditorForm::StoreCategory(int16_t category) {
  for (size_t slot = 0; slot < ItemRows.size(); ++slot) {
    Image.SetItemCount(category, static_cast<int>(slot), ItemRows[slot].Spin.Position());
    if (LastRowOf(category, static_cast<int>(slot) + 1)) break;
  }
}

// What every category button does: nothing until a save is held, else show the category
// and hide the rows it does not use.
void EditorForm::SwitchCategory(int16_t category) {
  if (!SaveLoaded) return;
  ShowCategory(category);
  ShowAllItemRows();
  for (size_t slot = static_cast<size_t>(ItemCounts[static_cast<size_t>(category)]);
       slot < ItemRows.size(); ++slot) {
    ItemRows[slot].Spin.SetVisible(false);
    ItemRows[slot].Edit.SetVisible(ItemRows[slot].Spin.Visible());
  }
}
