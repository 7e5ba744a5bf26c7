#pragma once

// What the window shows, read from the headless form as a user would see it: the fields above
// the inventory, in the field table's order, and each item category with its button pressed
// in turn.

#include <optional>
#include <string>
#include <vector>

#include "fields/field_table.h"
#include "form/editor_form.h"
#include "savefile/save_layout.h"
#include "services/ansi_string.h"
#include "views/cli/editor_fields.h"
#include "views/cli/json_output.h"

class EditorSession;

// A field above the inventory.
struct ShownField {
  const FieldRow* row;
  std::string key;      // its name on the command line
  std::string section;  // UTF-8: the heading it stands under, or its own label where it has none
  std::string caption;  // UTF-8: the label beside it
  AnsiString text;      // the box's text in code page 932, as the box holds it
};

// An item row on view.
struct ShownRow {
  std::string key;   // the field's name on the command line
  std::string name;  // UTF-8 caption beside the box
  std::string text;  // UTF-8 text of the box
};

struct ShownCategory {
  std::string caption;
  std::vector<ShownRow> rows;
};

struct WindowView {
  std::vector<ShownField> fields;
  std::string weekdayLabel;  // beside the day
  int weekdayValue = 0;
  std::string itemsHeading;  // above the categories
  std::vector<ShownCategory> categories;
};

// The fields shown by their names (show --json lists them as "heroines", set and diff name
// them beside their keys): those under the mood heading. The others are values of their own.
bool ListedByName(const FieldRow& row);

// Everything above the inventory: read straight from the boxes and labels, nothing pressed.
WindowView ReadUpperFields(EditorForm& form, const std::vector<EditorField>& fields);

// File > Open, then everything the window shows; nullopt when the window refused the file
// (its message is on standard error by then). `bytesRead` receives the save image as opened,
// before a category button stores its rows into it.
std::optional<WindowView> OpenAndRead(EditorSession& session, const std::string& file,
                                      std::vector<uint8_t>* bytesRead = nullptr);

// One value as the window shows it, with the bytes of the save that File > Open reads it from.
struct ShownValue {
  std::string key;   // the key show --json gives it
  std::string name;  // the Japanese name beside the box: heroines and items only
  std::string text;  // UTF-8, as the window shows it
  Json json;         // the same as a JSON value
  ImageField bytes;
  // set and diff show the value after this one in brackets beside it, after this prefix:
  // always (the weekday's stored value), or only where this one reads the same (a text's bytes).
  enum class Beside { Nothing, Always, WhereSame } beside = Beside::Nothing;
  std::string besidePrefix = {};
  bool onlyBeside = false;  // set and diff show it only beside the value before it
};

// Every value of show --json, flattened in its order: the fields in the table's order, with
// the weekday's label and stored value after the day and a text's bytes (nameHex) after it,
// then the items of the categories read.
std::vector<ShownValue> ShownValues(const WindowView& view);

// A save as File > Open read it and the window showed it (diff compares two).
struct OpenedSave {
  std::string path;            // as the file dialog gave it
  std::vector<uint8_t> bytes;  // the save image as File > Open read it
  std::vector<ShownValue> values;
};
