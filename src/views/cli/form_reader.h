#pragma once

// What the window shows, read from the headless form as a user would see it: the boxes and
// labels above the inventory, and each item category with its button pressed in turn.

#include <optional>
#include <string>
#include <vector>

#include "form/editor_form.h"
#include "savefile/save_layout.h"
#include "services/ansi_string.h"
#include "views/cli/editor_fields.h"
#include "views/cli/json_output.h"

class EditorSession;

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
  std::string month, day, hour, minute, money;
  std::string weekdayLabel;
  int weekdayValue = 0;
  AnsiString name;  // code page 932, as the box holds it
  std::vector<ShownRow> heroines;
  std::vector<ShownCategory> categories;
};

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
};

// Every value of show --json, flattened in its order: month, day, weekday, weekdayValue, hour,
// minute, money, name, nameHex, heroine1..13, then the items of the categories read.
std::vector<ShownValue> ShownValues(const WindowView& view);

// A save as File > Open read it and the window showed it (diff compares two).
struct OpenedSave {
  std::string path;            // as the file dialog gave it
  std::vector<uint8_t> bytes;  // the save image as File > Open read it
  std::vector<ShownValue> values;
};
