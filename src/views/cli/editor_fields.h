#pragma once

// The values the command line can set, named after the window: each one is the edit box a
// user would type into, plus the category button to press first for an item.

#include <string>
#include <string_view>
#include <vector>

#include "form/editor_form.h"

enum class FieldKind { Month, Day, Hour, Minute, Money, Name, Heroine, Item };

struct EditorField {
  FieldKind kind = FieldKind::Month;
  std::string key;                         // "month", "heroine3", "item7"
  std::string japanese;                    // UTF-8: the caption beside the box, or the item's name
  TMaskEdit* edit = nullptr;               // the box to type into (for an item: its row's box)
  TSpeedButton* categoryButton = nullptr;  // items only: pressed before typing
  int category = -1;                       // items only
  int slot = -1;                           // items only: the row, 0-based
};

// Every field in the order --help lists them: month, day, hour, minute, money, name,
// heroine1..heroine13, item1..item24 (category by category). Names come from the window's
// captions and the item table.
std::vector<EditorField> EditorFields(EditorForm& form);

// By key (ASCII letters in any case) or by Japanese name; nullptr when none matches.
const EditorField* FindField(const std::vector<EditorField>& fields, std::string_view name);
