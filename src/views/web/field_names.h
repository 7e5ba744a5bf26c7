#pragma once

// What the page's accessibility tree calls each field of the field table: the label beside it,
// as the Qt window names it, and the heading above it as its description.

#include <string>
#include <vector>

#include "fields/field_table.h"

class TForm;

struct NamedField {
  const FieldRow* row;
  FieldControls controls;  // its box, spinner (none for the name), label and heading
};

// The field table's rows with their controls on `form`, in the table's order.
std::vector<NamedField> NamedFields(const TForm& form);

// The field's name now, in UTF-8: its label's caption; an item row without an item is its row of
// the belongings ("持ち物 1").
std::string AccessibleName(const NamedField& field);
// The heading's caption, in UTF-8; empty when there is none.
std::string AccessibleDescription(const NamedField& field);
