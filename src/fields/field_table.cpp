#include "fields/field_table.h"

#include <string>

#include "widgets/forms.h"

namespace {

template <typename T>
T* Find(const TForm& form, std::string_view name) {
  return name.empty() ? nullptr : dynamic_cast<T*>(form.FindControl(std::string(name)));
}

}  // namespace

FieldControls FindFieldControls(const TForm& form, const FieldRow& row) {
  return {Find<TMaskEdit>(form, row.box), Find<TUpDown>(form, row.spinner),
          Find<TLabel>(form, row.label), Find<TLabel>(form, row.heading)};
}
