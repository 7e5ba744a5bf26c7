#include "views/cli/editor_fields.h"

#include "services/ascii.h"
#include "services/cp932.h"

std::vector<EditorField> EditorFields(EditorForm& form) {
  std::vector<EditorField> fields;
  const auto plain = [&](FieldKind kind, const char* key, const TLabel& caption, TMaskEdit& edit) {
    fields.push_back({kind, key, Cp932ToUtf8(caption.Caption()), &edit});
  };
  // The unit labels beside the boxes, and the section headings for money and the name.
  plain(FieldKind::Month, "month", form.MonthUnit, form.Month.Edit);
  plain(FieldKind::Day, "day", form.DayUnit, form.Day.Edit);
  plain(FieldKind::Hour, "hour", form.HourUnit, form.Hour.Edit);
  plain(FieldKind::Minute, "minute", form.MinuteUnit, form.Minute.Edit);
  plain(FieldKind::Money, "money", form.MoneyHeading, form.Money.Edit);
  plain(FieldKind::Name, "name", form.NameHeading, form.NameEdit);

  for (size_t k = 0; k < form.HeroineFields.size(); ++k) {
    fields.push_back({FieldKind::Heroine, "heroine" + std::to_string(k + 1),
                      Cp932ToUtf8(form.HeroineLabels[k].Caption()), &form.HeroineFields[k].Edit});
  }

  int item = 0;
  for (int category = 0; category < kCategoryCount; ++category) {
    for (int slot = 0; slot < ItemCounts[static_cast<size_t>(category)]; ++slot) {
      ++item;
      EditorField field;
      field.kind = FieldKind::Item;
      field.key = "item" + std::to_string(item);
      field.japanese =
          Cp932ToUtf8(ItemNames[static_cast<size_t>(category * kRowsPerCategory + slot)]);
      field.edit = &form.ItemRows[static_cast<size_t>(slot)].Edit;
      field.categoryButton = &form.CategoryButtons[static_cast<size_t>(category)];
      field.category = category;
      field.slot = slot;
      fields.push_back(std::move(field));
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
