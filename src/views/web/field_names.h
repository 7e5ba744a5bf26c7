#pragma once

// What the page's accessibility tree calls each field: the label beside it, as the Qt window
// names it, and the heading above it as its description.

#include <string>
#include <vector>

#include "form/editor_form.h"

struct NamedField {
  TMaskEdit* edit;
  TUpDown* spin;         // none for the player's name
  const TLabel* label;   // the caption that names it
  const TLabel* heading; // the section it stands in; none for money and the name
  int itemRow;           // 1..5 for the item rows, which show no name before a save is open
};

std::vector<NamedField> NamedFields(EditorForm& form);

// The field's name now, in UTF-8: its label's caption; an item row without an item is its row of
// the belongings ("持ち物 1").
std::string AccessibleName(const NamedField& field);
// The heading's caption, in UTF-8; empty when there is none.
std::string AccessibleDescription(const NamedField& field);
