#pragma once

// The values the command line can set, named after the window: each one is the edit box a
// user would type into, found through its row of the field table, plus the category button to
// press first for an item.

#include <string>
#include <string_view>
#include <vector>

#include "fields/field_table.h"
#include "form/editor_form.h"

struct EditorField {
  std::string key;       // "month", "heroine3", "item7"
  std::string japanese;  // UTF-8: the caption beside the box, or the item's name
  const FieldRow* row;   // its row of the field table; for an item, the row it shows in
  TMaskEdit* edit;       // the box to type into
  TSpeedButton* categoryButton = nullptr;  // items only: pressed before typing
  int category = -1;                       // items only
  int slot = -1;                           // items only: the row, 0-based

  bool IsItem() const { return categoryButton != nullptr; }
};

// Every field in the order --help lists them: the field table's rows but the item rows
// (month, day, hour, minute, money, name, heroine1..heroine13), then item1..item24, category
// by category. Names come from the window's captions and the item table.
std::vector<EditorField> EditorFields(EditorForm& form);

// By key (ASCII letters in any case) or by Japanese name; nullptr when none matches.
const EditorField* FindField(const std::vector<EditorField>& fields, std::string_view name);
