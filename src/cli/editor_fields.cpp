/*
 * Lists the command line's editable fields. Each field ties a key and the window's own caption, in
 * UTF-8, to the edit box that holds its value. Date, time, money and name come first, then the 13
 * heroine pairs, then every item of every category. FindField looks a field up by either its key
 * or its caption.
 */
#include "cli/editor_fields.h"

#include <stdexcept>

#include "platform/ascii.h"
#include "platform/cp932.h"

namespace {

// Throws logic_error when the form has no label by that name.
const TLabel& LabelNamed(TForm1& form, const std::string& name) {
  const auto* label = dynamic_cast<const TLabel*>(form.FindControl(name));
  if (!label) throw std::logic_error("the window has no label " + name);
  return *label;
}

}  // namespace

std::vector<EditorField> EditorFields(TForm1& form) {
  std::vector<EditorField> fields;
  const auto plain = [&](FieldKind kind, const char* key, const TLabel& caption, TMaskEdit& edit) {
    fields.push_back({kind, key, Cp932ToUtf8(caption.Caption()), &edit});
  };
  // The unit labels beside the boxes, and the section headings for money and the name.
  plain(FieldKind::Month, "month", form.Label14, form.MaskEdit14);
  plain(FieldKind::Day, "day", form.Label15, form.MaskEdit15);
  plain(FieldKind::Hour, "hour", form.Label16, form.MaskEdit16);
  plain(FieldKind::Minute, "minute", form.Label17, form.MaskEdit17);
  plain(FieldKind::Money, "money", form.Label18, form.MaskEdit18);
  plain(FieldKind::Name, "name", form.Label05, form.MaskEdit00);

  const std::array<TMaskEdit*, 23> edits = form.PairEdits();
  for (int k = 0; k < 13; ++k) {
    const std::string number = std::to_string(k + 1);
    fields.push_back({FieldKind::Heroine, "heroine" + number,
                      Cp932ToUtf8(LabelNamed(form, "Label" + number).Caption()),
                      edits[static_cast<size_t>(k)]});
  }

  // Item rows are pairs 19 to 23.
  const std::array<TSpeedButton*, kCategoryCount> buttons = form.CategoryButtons();
  // Counts across all categories, so item keys run item1, item2 and onwards without repeating.
  int item = 0;
  for (int category = 0; category < kCategoryCount; ++category) {
    for (int slot = 0; slot < ItemCounts[static_cast<size_t>(category)]; ++slot) {
      ++item;
      EditorField field;
      field.kind = FieldKind::Item;
      field.key = "item" + std::to_string(item);
      // The name table is flat, with kRowsPerCategory names per category.
      field.japanese =
          Cp932ToUtf8(ItemNames[static_cast<size_t>(category * kRowsPerCategory + slot)]);
      // Every category shares the five boxes of pairs 19 to 23, and which items they show depends
      // on the category button, so each field keeps its button, category and slot.
      field.edit = edits[static_cast<size_t>(18 + slot)];
      field.categoryButton = buttons[static_cast<size_t>(category)];
      field.category = category;
      field.slot = slot;
      fields.push_back(std::move(field));
    }
  }
  return fields;
}

const EditorField* FindField(const std::vector<EditorField>& fields, std::string_view name) {
  for (const EditorField& field : fields) {
    // The first match wins. Keys compare ignoring ASCII case, while captions must match exactly.
    // Returns null when nothing matches, and the pointer stays valid only as long as the vector
    // does.
    if (EqualsIgnoringAsciiCase(field.key, name) || field.japanese == name) return &field;
  }
  return nullptr;
}
