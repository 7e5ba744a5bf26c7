#include "views/web/field_names.h"

#include "services/cp932.h"

std::vector<NamedField> NamedFields(EditorForm& form) {
  std::vector<NamedField> fields = {
      {&form.Month.Edit, &form.Month.Spin, &form.MonthUnit, &form.DateHeading, 0},
      {&form.Day.Edit, &form.Day.Spin, &form.DayUnit, &form.DateHeading, 0},
      {&form.Hour.Edit, &form.Hour.Spin, &form.HourUnit, &form.TimeHeading, 0},
      {&form.Minute.Edit, &form.Minute.Spin, &form.MinuteUnit, &form.TimeHeading, 0},
      {&form.Money.Edit, &form.Money.Spin, &form.MoneyHeading, nullptr, 0},
      {&form.NameEdit, nullptr, &form.NameHeading, nullptr, 0},
  };
  for (size_t k = 0; k < form.HeroineFields.size(); ++k) {
    fields.push_back({&form.HeroineFields[k].Edit, &form.HeroineFields[k].Spin,
                      &form.HeroineLabels[k], &form.MoodHeading, 0});
  }
  for (size_t r = 0; r < form.ItemRows.size(); ++r) {
    fields.push_back({&form.ItemRows[r].Edit, &form.ItemRows[r].Spin, &form.ItemLabels[r],
                      &form.ItemsHeading, static_cast<int>(r) + 1});
  }
  return fields;
}

std::string AccessibleName(const NamedField& field) {
  if (!field.label->Caption().empty()) return Cp932ToUtf8(field.label->Caption());
  if (field.itemRow > 0) return AccessibleDescription(field) + " " + std::to_string(field.itemRow);
  return AccessibleDescription(field);
}

std::string AccessibleDescription(const NamedField& field) {
  return field.heading ? Cp932ToUtf8(field.heading->Caption()) : std::string();
}
