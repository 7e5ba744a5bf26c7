#include "views/cli/editor_fields.h"

#include <array>

#include "services/ascii.h"
#include "services/cp932.h"

std::vector<EditorField> EditorFields(EditorForm& form) {
  std::vector<EditorField> fields;
  std::array<const FieldRow*, kRowsPerCategory> itemRows{};
  for (const FieldRow& row : kFieldTable) {
    if (row.itemRow > 0) {
      itemRows.at(static_cast<size_t>(row.itemRow - 1)) = &row;
    } else {
      fields.push_back(
          {std::string(row.key), Cp932ToUtf8(form.LabelOf(row).Caption()), &row, &form.BoxOf(row)});
    }
  }

  int item = 0;
  for (int category = 0; category < kCategoryCount; ++category) {
    for (int slot = 0; slot < ItemCounts[static_cast<size_t>(category)]; ++slot) {
      const FieldRow& row = *itemRows.at(static_cast<size_t>(slot));
      fields.push_back(
          {"item" + std::to_string(++item),
           Cp932ToUtf8(ItemNames[static_cast<size_t>(category * kRowsPerCategory + slot)]), &row,
           &form.BoxOf(row), &form.CategoryButtons[static_cast<size_t>(category)], category, slot});
    }
  }
  return fields;
}

const EditorField* FindField(const std::vector<EditorField>& fields, std::string_view name) {
  for (const EditorField& field : fields) {
    if (EqualsIgnoringAsciiCase(field.key, name) || field.japanese == name) return &field;
  }
  return nullptr;
}
