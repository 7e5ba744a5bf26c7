#include "views/web/field_names.h"

#include "services/cp932.h"
#include "widgets/controls.h"

std::vector<NamedField> NamedFields(const TForm& form) {
  std::vector<NamedField> fields;
  for (const FieldRow& row : kFieldTable) fields.push_back({&row, FindFieldControls(form, row)});
  return fields;
}

std::string AccessibleName(const NamedField& field) {
  const TLabel* label = field.controls.label;
  if (label && !label->Caption().empty()) return Cp932ToUtf8(label->Caption());
  if (field.row->itemRow > 0) {
    return AccessibleDescription(field) + " " + std::to_string(field.row->itemRow);
  }
  return AccessibleDescription(field);
}

std::string AccessibleDescription(const NamedField& field) {
  return field.controls.heading ? Cp932ToUtf8(field.controls.heading->Caption()) : std::string();
}
