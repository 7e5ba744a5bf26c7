#include "views/cli/cli.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form/editor_form.h"
#include "form/messages.h"
#include "savefile/backup.h"
#include "savefile/save_layout.h"
#include "services/backup_stamps.h"
#include "services/backups.h"
#include "services/cp932.h"
#include "services/hex.h"
#include "services/paths.h"
#include "views/cli/editor_fields.h"
#include "views/cli/json_output.h"
#include "views/cli/line_text.h"
#include "widgets/application.h"
#include "widgets/dialogs.h"

namespace {

constexpr const char* kProgramName = "tolvane95-save";

// Every message box becomes one line of its text. A box with the stop or the exclamation
// icon is one of the editor's errors, and makes the command fail.
class StderrMessageBoxes : public MessageBoxRunner {
 public:
  explicit StderrMessageBoxes(std::ostream& err) : err_(err) {}

  int Show(const AnsiString& text, const AnsiString&, unsigned flags) override {
    std::string line = Cp932ToUtf8(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    err_ << line << '\n';
    const unsigned icon = flags & 0xF0u;
    if (icon == kMbIconStop || icon == kMbIconExclamation) failed_ = true;
    return kIdOk;
  }

  bool Failed() const { return failed_; }

 private:
  std::ostream& err_;
  bool failed_ = false;
};

// Of the places, the command line uses the backups alone: the window's settings and the Wine
// prefix are neither read nor written, and the single-instance lock is not taken.
Places BackupsOnly(const Places& places) {
  Places only;
  only.backupFolder = places.backupFolder;
  return only;
}

// The editor's window with no display: the application object, the dialogs answered from the
// command line and the message boxes on standard error.
class EditorSession {
 public:
  EditorSession(const Places& places, std::ostream& err)
      : application_(BackupsOnly(places)), boxes_(err) {
    application_.SetTitle(Sjis("Tolvane for Windows95 エディタ"));
    application_.SetMessageBoxRunner(&boxes_);
    application_.SetFileDialogRunner(&dialogs_);
    form_ = std::make_unique<EditorForm>(application_, FormSettings::None);
  }
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  EditorForm& Form() { return *form_; }
  bool Failed() const { return boxes_.Failed(); }

  // File > Open; true when a save is now held.
  bool Open(const std::string& path) {
    dialogs_.Answer(DialogPath(path));
    form_->OpenCommand.UserClick();
    return !Failed() && form_->SaveAsCommand.Enabled();
  }

  // File > Save As.
  bool SaveAs(const std::string& path) {
    dialogs_.Answer(DialogPath(path));
    form_->SaveAsCommand.UserClick();
    return !Failed();
  }

  // Music & CG > enable or clear.
  bool RewriteFlags(const std::string& path, bool enable) {
    dialogs_.Answer(DialogPath(path));
    (enable ? form_->EnableAllCommand : form_->ClearAllCommand).UserClick();
    return !Failed();
  }

 private:
  TApplication application_;
  StderrMessageBoxes boxes_;
  AnsweredDialogs dialogs_;  // the paths the command line names
  std::unique_ptr<EditorForm> form_;
};

std::string Utf8(const AnsiString& text) { return Cp932ToUtf8(text); }

// ---- What the window shows ----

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
WindowView ReadUpperFields(EditorForm& form, const std::vector<EditorField>& fields) {
  WindowView view;
  view.month = Utf8(form.Month.Edit.Text());
  view.day = Utf8(form.Day.Edit.Text());
  view.weekdayLabel = Utf8(form.WeekdayLabel.Caption());
  view.weekdayValue = form.WeekdayValue;
  view.hour = Utf8(form.Hour.Edit.Text());
  view.minute = Utf8(form.Minute.Edit.Text());
  view.money = Utf8(form.Money.Edit.Text());
  view.name = form.NameEdit.Text();
  for (const EditorField& field : fields) {
    if (field.kind == FieldKind::Heroine) {
      view.heroines.push_back({field.key, field.japanese, Utf8(field.edit->Text())});
    }
  }
  return view;
}

// The inventory as a user sees it: each category button pressed in turn, the visible rows read.
std::vector<ShownCategory> ReadInventory(EditorForm& form) {
  std::vector<ShownCategory> categories;
  int item = 0;
  for (TSpeedButton& button : form.CategoryButtons) {
    button.UserClick();
    ShownCategory category{Utf8(button.Caption()), {}};
    for (size_t row = 0; row < form.ItemRows.size(); ++row) {
      const TMaskEdit& edit = form.ItemRows[row].Edit;
      if (!edit.Visible()) continue;
      category.rows.push_back({"item" + std::to_string(++item),
                               Utf8(form.ItemLabels[row].Caption()), Utf8(edit.Text())});
    }
    categories.push_back(std::move(category));
  }
  return categories;
}

// File > Open, then everything the window shows; nullopt when the window refused the file
// (its message is on standard error by then). `bytesRead` receives the save image as opened,
// before a category button stores its rows into it.
std::optional<WindowView> OpenAndRead(EditorSession& session, const std::string& file,
                                      std::vector<uint8_t>* bytesRead = nullptr) {
  EditorForm& form = session.Form();
  if (!session.Open(file)) return std::nullopt;
  if (bytesRead) *bytesRead = form.Image.Bytes();
  WindowView view = ReadUpperFields(form, EditorFields(form));
  view.categories = ReadInventory(form);
  if (session.Failed()) return std::nullopt;
  return view;
}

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
std::vector<ShownValue> ShownValues(const WindowView& view) {
  std::vector<ShownValue> values;
  const auto box = [&](const char* key, const std::string& text, ImageField bytes) {
    values.push_back({key, {}, text, JsonNumberOrText(text), bytes});
  };
  const auto label = [&](const char* key, const std::string& text, ImageField bytes) {
    values.push_back({key, {}, text, JsonText(text), bytes});
  };
  box("month", view.month, kSaveLayout.date);
  box("day", view.day, kSaveLayout.date);
  label("weekday", view.weekdayLabel, kSaveLayout.date);  // follows the date
  box("weekdayValue", std::to_string(view.weekdayValue), kSaveLayout.weekdayRead);
  box("hour", view.hour, kSaveLayout.time);
  box("minute", view.minute, kSaveLayout.time);
  box("money", view.money, kSaveLayout.money);
  label("name", Utf8(view.name), kSaveLayout.name);
  label("nameHex", ToHex(view.name), kSaveLayout.name);
  for (size_t k = 0; k < view.heroines.size(); ++k) {
    const ShownRow& row = view.heroines[k];
    values.push_back({row.key, row.name, row.text, JsonNumberOrText(row.text),
                      HeroineField(kSaveLayout.heroineRead, static_cast<int>(k))});
  }
  for (size_t c = 0; c < view.categories.size(); ++c) {
    // The rows on view are the category's slots, from the first.
    const std::vector<ShownRow>& rows = view.categories[c].rows;
    for (size_t slot = 0; slot < rows.size(); ++slot) {
      values.push_back({rows[slot].key, rows[slot].name, rows[slot].text,
                        JsonNumberOrText(rows[slot].text), kSaveLayout.items.at(c).at(slot)});
    }
  }
  return values;
}

// "key (name): old -> new", every text escaped so that none can start a line of its own.
void PrintChange(std::ostream& out, const std::string& key, const std::string& name,
                 const std::string& oldText, const std::string& newText) {
  out << LineText(name.empty() ? key : key + " (" + name + ")") << ": " << LineText(oldText)
      << " -> " << LineText(newText) << '\n';
}

// What set and diff print for the values that differ: one line each, the stored weekday value
// beside the weekday's label, the name's bytes in hex only where its text reads the same.
// True when anything differs.
bool PrintChanges(std::ostream& out, const std::vector<ShownValue>& before,
                  const std::vector<ShownValue>& after) {
  const auto textOf = [](const std::vector<ShownValue>& values, std::string_view key) {
    const auto value = std::find_if(values.begin(), values.end(),
                                    [&](const ShownValue& v) { return v.key == key; });
    return value == values.end() ? std::string() : value->text;
  };
  bool any = false;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    const ShownValue& value = before[i];
    if (value.key == "weekdayValue" || value.key == "nameHex") continue;  // see below
    std::string oldText = value.text;
    std::string newText = after[i].text;
    if (value.key == "weekday") {
      oldText += " (" + textOf(before, "weekdayValue") + ")";
      newText += " (" + textOf(after, "weekdayValue") + ")";
    }
    if (value.key == "name" && oldText == newText) {
      oldText += " (bytes " + textOf(before, "nameHex") + ")";
      newText += " (bytes " + textOf(after, "nameHex") + ")";
    }
    if (oldText == newText) continue;
    PrintChange(out, value.key, value.name, oldText, newText);
    any = true;
  }
  return any;
}

void PrintJson(std::ostream& out, const std::string& path, const WindowView& view) {
  Json document;
  document["file"] = JsonText(path);
  document["month"] = JsonNumberOrText(view.month);
  document["day"] = JsonNumberOrText(view.day);
  document["weekday"] = JsonText(view.weekdayLabel);
  document["weekdayValue"] = view.weekdayValue;
  document["hour"] = JsonNumberOrText(view.hour);
  document["minute"] = JsonNumberOrText(view.minute);
  document["money"] = JsonNumberOrText(view.money);
  document["name"] = JsonText(Utf8(view.name));
  document["nameHex"] = ToHex(view.name);
  Json& heroines = document["heroines"] = Json::array();
  for (const ShownRow& row : view.heroines) {
    heroines.push_back(
        {{"field", row.key}, {"name", JsonText(row.name)}, {"value", JsonNumberOrText(row.text)}});
  }
  Json& categories = document["items"] = Json::array();
  for (const ShownCategory& category : view.categories) {
    Json items = Json::array();
    for (const ShownRow& row : category.rows) {
      items.push_back({{"field", row.key},
                       {"name", JsonText(row.name)},
                       {"count", JsonNumberOrText(row.text)}});
    }
    categories.push_back({{"category", JsonText(category.caption)}, {"items", std::move(items)}});
  }
  out << JsonDocument(document);
}

// One line: the field's name padded to a column, the value, then the caption; a name or path
// holding a line break cannot make a line of its own.
void PrintLine(std::ostream& out, const std::string& key, const std::string& value,
               const std::string& caption = {}) {
  std::string line = key;
  line.resize(std::max<size_t>(line.size() + 1, 11), ' ');
  line += LineText(value);
  if (!caption.empty()) {
    line.resize(std::max<size_t>(line.size() + 2, 19), ' ');
    line += LineText(caption);
  }
  out << line << '\n';
}

void PrintText(std::ostream& out, EditorForm& form, const std::string& path,
               const WindowView& view) {
  const auto heading = [&](const TLabel& label, const std::string& extra = {}) {
    out << "[" << Utf8(label.Caption()) << "]" << extra << '\n';
  };
  PrintLine(out, "file", path);
  heading(form.DateHeading);
  PrintLine(out, "month", view.month, Utf8(form.MonthUnit.Caption()));
  PrintLine(out, "day", view.day, Utf8(form.DayUnit.Caption()));
  PrintLine(out, "weekday", view.weekdayLabel,
            "stored weekday value " + std::to_string(view.weekdayValue));
  heading(form.TimeHeading);
  PrintLine(out, "hour", view.hour, Utf8(form.HourUnit.Caption()));
  PrintLine(out, "minute", view.minute, Utf8(form.MinuteUnit.Caption()));
  heading(form.MoneyHeading);
  PrintLine(out, "money", view.money);
  heading(form.NameHeading);
  PrintLine(out, "name", Utf8(view.name));
  heading(form.MoodHeading);
  for (const ShownRow& row : view.heroines) PrintLine(out, row.key, row.text, row.name);
  for (const ShownCategory& category : view.categories) {
    heading(form.ItemsHeading, " " + category.caption);
    for (const ShownRow& row : category.rows) PrintLine(out, row.key, row.text, row.name);
  }
}

// ---- The command line ----

void PrintHelp(std::ostream& out, const std::vector<EditorField>& fields) {
  out << "Usage:\n"
         "  tolvane95-save show FILE [--json]\n"
         "  tolvane95-save set FILE FIELD=VALUE... [--output OTHER]\n"
         "  tolvane95-save flags FILE on|off\n"
         "  tolvane95-save diff OLD NEW [--json]\n"
         "  tolvane95-save backups [FILE]\n"
         "  tolvane95-save restore BACKUP FILE\n"
         "  tolvane95-save --help\n"
         "\n"
         "The editor's own window, driven without a display: every value goes through the\n"
         "same rules as in the window (clamping, wrap-around, the day following the month,\n"
         "the weekday following the date). Texts are UTF-8.\n"
         "\n"
         "Commands:\n"
         "  show   Open FILE (File > Open) and print everything the window shows: date with\n"
         "         the weekday label and the stored weekday value, time, money, name, the 13\n"
         "         heroine values and the 24 item counts. --json prints it as JSON.\n"
         "  set    Open FILE, paste each VALUE into the box of FIELD, in the order given, as a\n"
         "         user would (an item's category button is pressed first), then File > Save\n"
         "         As over FILE, or over OTHER, which must already exist. Prints what changed.\n"
         "         A value goes in whole, as a paste does: money=250 gives 200, whereas typing\n"
         "         2, 5, 0 into the window's money box corrects each keystroke on its own.\n"
         "  flags  Music & CG: 'on' opens the music room and every character's pictures,\n"
         "         'off' closes them again, by rewriting the flag file FILE (Flag08), all or\n"
         "         nothing.\n"
         "  diff   Open OLD and NEW (File > Open each) and print every value the window shows\n"
         "         that differs, as set does (field: old -> new), with the values as the\n"
         "         window shows them, after its corrections. Then 'sizes differ: A -> B\n"
         "         bytes' if they do, and 'N other bytes differ': bytes at the same offset\n"
         "         outside the bytes every listed value is read from, so a raw difference the\n"
         "         window does not show (a value it corrects, a byte it never reads) counts\n"
         "         there; bytes past the end of the shorter file are not. --json for scripts.\n"
         "         Exit codes as diff(1): 0 no value differs, 1 some do, 2 trouble (a usage\n"
         "         error, or a file the window would not open: its message is on standard\n"
         "         error, followed by the file's name).\n"
         "  backups  List the copies kept of every file set, flags and restore (and the\n"
         "         window's Save As and Music & CG) changed, newest first, or only those of\n"
         "         FILE's name: the time, the size and the copy's path. Before a file is\n"
         "         changed its current bytes are copied to $XDG_STATE_HOME/tolvane95-edit/\n"
         "         backups (default ~/.local/state; on Windows %LOCALAPPDATA%\\tolvane95-edit\\\n"
         "         backups), numbered in the order they are made whatever the clock says; the\n"
         "         newest 20 per file name are kept. When no copy can be made nothing is\n"
         "         changed (\"バックアップを作成できません\").\n"
         "  restore  Put the copy BACKUP (a name as backups lists it, or its path) back over\n"
         "         FILE, which must exist, all or nothing: FILE then holds exactly the copy's\n"
         "         bytes. BACKUP must be a plain file in the folder of backups, not a link; a\n"
         "         copy of the flag file goes back over the flag file only, a copy of a save\n"
         "         over a save only. FILE's current bytes are kept as a backup first.\n"
         "\n"
         "In text output a control character in a name or path is written \\n, \\r, \\t or\n"
         "\\xHH, and a backslash that would read as the start of one is doubled, so no line\n"
         "can be forged; --json gives every text as it is.\n"
         "\n"
         "Fields, by name or by the Japanese name beside the box, with what the box takes:\n";
  for (const EditorField& field : fields) {
    std::string line = "  " + field.key;
    line.resize(13, ' ');
    line += std::to_string(field.edit->MaxLength()) +
            (field.kind == FieldKind::Name ? " bytes of code page 932" : " characters");
    line.resize(40, ' ');
    line += field.japanese;
    if (field.kind == FieldKind::Item) line += " (" + Utf8(field.categoryButton->Caption()) + ")";
    out << line << '\n';
  }
  out << "\n"
         "Examples:\n"
         "  tolvane95-save show samples/Flag01\n"
         "  tolvane95-save set Flag01 money=999900 name=ユウキ month=2 day=14 item3=5\n"
         "  tolvane95-save set Flag01 ミルネ=255 --output Flag02\n"
         "  tolvane95-save flags Flag08 on\n"
         "  tolvane95-save diff Flag01 Flag02\n"
         "  tolvane95-save backups Flag01\n"
         "  tolvane95-save restore Flag01.20261213-153000 Flag01\n"
         "\n"
         "Exit codes (diff: 0, 1 and 2 as above, and 4 as here):\n"
         "  0  done\n"
         "  1  the editor refused: its message, such as \"ファイルが開けません\", is on standard\n"
         "     error (every message box of the window becomes one line there, the\n"
         "     successful \"書き換えました\" too)\n"
         "  2  usage error: unknown command, field or option, or a missing argument\n"
         "  3  a value the box would not take: longer than the box allows, or a name that\n"
         "     code page 932 cannot hold\n"
         "  4  the output could not be written in full (a full disk, a closed pipe): set,\n"
         "     flags and restore wrote their file all the same, show, diff, backups and\n"
         "     --help changed nothing; standard error says which\n";
}

int UsageError(std::ostream& err, const std::string& message) {
  err << kProgramName << ": " << LineText(message) << '\n'
      << "Try '" << kProgramName << " --help'.\n";
  return kExitUsage;
}

// Refuses before anything is opened; the window has no message for these.
int ValueError(std::ostream& err, const std::string& message) {
  err << kProgramName << ": " << LineText(message) << '\n';
  return kExitBadValue;
}

struct Arguments {
  std::vector<std::string> positional;
  bool json = false;
  std::optional<std::string> output;
  bool help = false;
};

// Options may stand anywhere after the command; "--" ends them.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, size_t first,
                                        std::ostream& err, int& exitCode) {
  Arguments parsed;
  bool optionsEnded = false;
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      parsed.positional.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json") {
      parsed.json = true;
    } else if (arg == "--help") {
      parsed.help = true;
    } else if (arg == "--output") {
      if (i + 1 >= args.size()) {
        exitCode = UsageError(err, "--output needs a file");
        return std::nullopt;
      }
      parsed.output = args[++i];
    } else if (arg.rfind("--output=", 0) == 0) {
      parsed.output = arg.substr(9);
    } else {
      exitCode = UsageError(err, "unknown option " + arg);
      return std::nullopt;
    }
  }
  return parsed;
}

int ShowCommand(const Arguments& arguments, const Places& places, std::ostream& out,
                std::ostream& err) {
  if (arguments.output) return UsageError(err, "show takes no --output");
  if (arguments.positional.size() != 1) return UsageError(err, "show needs exactly one FILE");
  const std::string& file = arguments.positional[0];

  EditorSession session(places, err);
  const std::optional<WindowView> view = OpenAndRead(session, file);
  if (!view) return kExitRefused;

  const std::string path = Utf8(DialogPath(file));
  if (arguments.json) {
    PrintJson(out, path, *view);
  } else {
    PrintText(out, session.Form(), path, *view);
  }
  return kExitOk;
}

struct Assignment {
  const EditorField* field = nullptr;
  AnsiString text;  // code page 932, as typed into the box
};

int SetCommand(const Arguments& arguments, const Places& places, std::ostream& out,
               std::ostream& err) {
  if (arguments.json) return UsageError(err, "set takes no --json");
  if (arguments.positional.size() < 2) {
    return UsageError(err, "set needs a FILE and at least one FIELD=VALUE");
  }
  const std::string& file = arguments.positional[0];
  const std::string target = arguments.output.value_or(file);

  EditorSession session(places, err);
  EditorForm& form = session.Form();
  const std::vector<EditorField> fields = EditorFields(form);

  // Every assignment is checked before the file is opened, so a bad one writes nothing.
  std::vector<Assignment> assignments;
  for (size_t i = 1; i < arguments.positional.size(); ++i) {
    const std::string& arg = arguments.positional[i];
    const size_t equals = arg.find('=');
    if (equals == std::string::npos) return UsageError(err, "expected FIELD=VALUE, got " + arg);
    const std::string fieldName = arg.substr(0, equals);
    const std::string value = arg.substr(equals + 1);
    const EditorField* field = FindField(fields, fieldName);
    if (!field) return UsageError(err, "unknown field " + fieldName);
    const std::optional<AnsiString> text = Utf8ToCp932(value);
    if (!text) {
      return ValueError(
          err, field->key + ": \"" + value + "\" cannot be written in code page 932 (Shift-JIS)");
    }
    const int maxLength = field->edit->MaxLength();
    if (maxLength > 0 && text->size() > static_cast<size_t>(maxLength)) {
      return ValueError(err, field->key + ": \"" + value + "\" is " + std::to_string(text->size()) +
                                 " bytes long; the box takes at most " + std::to_string(maxLength));
    }
    assignments.push_back({field, *text});
  }

  if (!session.Open(file)) return kExitRefused;
  const WindowView before = ReadUpperFields(form, fields);

  // Items are reported as the rows showed them when first reached and after the last typing.
  struct ItemChange {
    const EditorField* field;
    std::string oldText, newText;
  };
  std::vector<ItemChange> itemChanges;
  for (const Assignment& assignment : assignments) {
    const EditorField& field = *assignment.field;
    if (field.categoryButton) field.categoryButton->UserClick();
    if (!field.edit->AcceptsTyped(assignment.text)) {
      return ValueError(err,
                        field.key + ": the box does not take \"" + Utf8(assignment.text) + "\"");
    }
    const std::string oldText = Utf8(field.edit->Text());
    field.edit->UserSetText(assignment.text);
    if (session.Failed()) return kExitRefused;
    if (field.kind != FieldKind::Item) continue;
    const auto known =
        std::find_if(itemChanges.begin(), itemChanges.end(),
                     [&](const ItemChange& change) { return change.field == &field; });
    if (known == itemChanges.end()) {
      itemChanges.push_back({&field, oldText, Utf8(field.edit->Text())});
    } else {
      known->newText = Utf8(field.edit->Text());
    }
  }

  if (!session.SaveAs(target)) return kExitRefused;

  // Above the inventory: every value as the boxes show it before and after.
  bool anyChange =
      PrintChanges(out, ShownValues(before), ShownValues(ReadUpperFields(form, fields)));
  // The fields live in one vector in item order, so their addresses sort the same way.
  std::sort(itemChanges.begin(), itemChanges.end(),
            [](const ItemChange& a, const ItemChange& b) { return a.field < b.field; });
  for (const ItemChange& change : itemChanges) {
    if (change.oldText == change.newText) continue;
    PrintChange(out, change.field->key, change.field->japanese, change.oldText, change.newText);
    anyChange = true;
  }
  if (!anyChange) out << "no value changed\n";
  out << "saved to " << LineText(Utf8(DialogPath(target))) << '\n';
  return kExitOk;
}

int FlagsCommand(const Arguments& arguments, const Places& places, std::ostream& err) {
  if (arguments.json || arguments.output) return UsageError(err, "flags takes no options");
  if (arguments.positional.size() != 2) return UsageError(err, "flags needs a FILE and on or off");
  const std::string& mode = arguments.positional[1];
  if (mode != "on" && mode != "off") return UsageError(err, "flags takes on or off, not " + mode);

  EditorSession session(places, err);
  return session.RewriteFlags(arguments.positional[0], mode == "on") ? kExitOk : kExitRefused;
}

// ---- backups ----

int BackupsCommand(const Arguments& arguments, const Places& places, std::ostream& out,
                   std::ostream& err) {
  if (arguments.json || arguments.output) return UsageError(err, "backups takes no options");
  if (arguments.positional.size() > 1) return UsageError(err, "backups takes at most one FILE");
  std::optional<std::string> name;
  if (!arguments.positional.empty()) {
    name = PathUtf8(Utf8Path(arguments.positional[0]).filename());
    if (name->empty()) return UsageError(err, "backups needs a file, not a folder");
  }
  const std::vector<Backup> backups = ListBackups(places.backupFolder, name);
  if (backups.empty()) {
    out << "no backups" << (name ? " of " + LineText(*name) : std::string()) << " in "
        << LineText(places.backupFolder) << '\n';
  }
  for (const Backup& backup : backups) {
    out << BackupTimeText(backup.stamp) << "  " << backup.size << " bytes  "
        << LineText(backup.path) << '\n';
  }
  return kExitOk;
}

int RestoreCommand(const Arguments& arguments, const Places& places, std::ostream& out,
                   std::ostream& err) {
  if (arguments.json || arguments.output) return UsageError(err, "restore takes no options");
  if (arguments.positional.size() != 2) return UsageError(err, "restore needs a BACKUP and a FILE");
  const std::string& backup = arguments.positional[0];
  const std::string& file = arguments.positional[1];
  const std::string about = kProgramName + std::string(": ") + LineText(backup) + ": ";
  switch (RestoreBackup(places.backupFolder, backup, DialogPath(file))) {
    case RestoreOutcome::Restored:
      out << "restored " << LineText(Utf8(DialogPath(file))) << " from " << LineText(backup)
          << '\n';
      return kExitOk;
    case RestoreOutcome::NotABackup:
      err << about << "no backup that can be read: backups are the plain files in "
          << LineText(places.backupFolder) << '\n';
      return kExitRefused;
    case RestoreOutcome::BackupUnreadable:
      err << about << "no backup that can be read\n";
      return kExitRefused;
    case RestoreOutcome::CannotOpen:
      err << kCannotOpen << '\n';
      return kExitRefused;
    case RestoreOutcome::NotASave:
      err << kNotSaveFile << '\n' << about << "a copy of the flag file, not of a save\n";
      return kExitRefused;
    case RestoreOutcome::NotTheFlagFile:
      err << kNotFlagFile << '\n' << about << "not a copy of the flag file\n";
      return kExitRefused;
    case RestoreOutcome::CannotBackUp:
      err << kCannotBackUp << '\n';
      return kExitRefused;
    case RestoreOutcome::CannotWrite:
      err << kCannotWrite << '\n';
      return kExitRefused;
    case RestoreOutcome::ChangedMeanwhile:
      err << kChangedMeanwhile << '\n';
      return kExitRefused;
  }
  return kExitRefused;
}

// ---- diff ----

struct OpenedSave {
  std::string path;            // as the file dialog gave it
  std::vector<uint8_t> bytes;  // the save image as File > Open read it
  std::vector<ShownValue> values;
};

void PrintDiffJson(std::ostream& out, const OpenedSave& before, const OpenedSave& after,
                   const std::vector<size_t>& differing, size_t otherBytes) {
  Json document;
  document["oldFile"] = JsonText(before.path);
  document["newFile"] = JsonText(after.path);
  document["oldSize"] = before.bytes.size();
  document["newSize"] = after.bytes.size();
  Json& fields = document["fields"] = Json::array();
  for (const size_t i : differing) {
    const ShownValue& value = before.values[i];
    Json field;
    field["field"] = value.key;
    if (!value.name.empty()) field["name"] = JsonText(value.name);
    field["old"] = value.json;
    field["new"] = after.values[i].json;
    fields.push_back(std::move(field));
  }
  document["otherBytes"] = otherBytes;
  out << JsonDocument(document);
}

int DiffCommand(const Arguments& arguments, const Places& places, std::ostream& out,
                std::ostream& err) {
  if (arguments.output) return UsageError(err, "diff takes no --output");
  if (arguments.positional.size() != 2) return UsageError(err, "diff needs two FILEs");

  std::array<OpenedSave, 2> saves;
  for (size_t i = 0; i < saves.size(); ++i) {
    const std::string& file = arguments.positional[i];
    EditorSession session(places, err);
    const std::optional<WindowView> view = OpenAndRead(session, file, &saves[i].bytes);
    if (!view) {
      // The window's message does not say which of the two it is about.
      err << kProgramName << ": " << LineText(file) << ": not compared\n";
      return kExitDiffTrouble;
    }
    saves[i].path = Utf8(DialogPath(file));
    saves[i].values = ShownValues(*view);
  }
  const OpenedSave& before = saves[0];
  const OpenedSave& after = saves[1];

  // A value that differs accounts for every byte it is read from; any other byte that differs,
  // at an offset both files have, is counted, including the raw difference behind a value the
  // window shows the same (one it corrects, a byte it never reads).
  const size_t common = std::min(before.bytes.size(), after.bytes.size());
  std::vector<bool> accounted(common, false);
  std::vector<size_t> differing;
  for (size_t i = 0; i < before.values.size() && i < after.values.size(); ++i) {
    if (before.values[i].json == after.values[i].json) continue;
    differing.push_back(i);
    const ImageField field = before.values[i].bytes;
    for (size_t at = field.offset; at < field.End() && at < common; ++at) accounted[at] = true;
  }
  size_t otherBytes = 0;
  for (size_t at = 0; at < common; ++at) {
    if (before.bytes[at] != after.bytes[at] && !accounted[at]) ++otherBytes;
  }

  if (arguments.json) {
    PrintDiffJson(out, before, after, differing, otherBytes);
  } else {
    PrintChanges(out, before.values, after.values);
    if (before.bytes.size() != after.bytes.size()) {
      out << "sizes differ: " << before.bytes.size() << " -> " << after.bytes.size() << " bytes\n";
    }
    if (otherBytes == 1) out << "1 other byte differs\n";
    if (otherBytes > 1) out << otherBytes << " other bytes differ\n";
  }
  return differing.empty() ? kExitOk : kExitFieldsDiffer;
}

int Run(const std::vector<std::string>& args, const Places& places, std::ostream& out,
        std::ostream& err) {
  if (args.empty()) return UsageError(err, "no command given");
  const std::string& command = args[0];
  int exitCode = kExitOk;
  const std::optional<Arguments> arguments = ParseArguments(args, 1, err, exitCode);
  if (!arguments) return exitCode;

  // A command that did its work but could not print all of it ends with kExitOutput, which a
  // script takes neither for a success nor for a refusal; a failure keeps its own code.
  const auto finish = [&](int code, bool done, const char* effect) {
    out.flush();
    err.flush();
    if (!done || (out && err)) return code;
    err << kProgramName << ": could not write the output; " << effect << '\n';
    return kExitOutput;
  };
  constexpr const char* kNothingChanged = "no file was changed";

  if (command == "--help" || command == "-h" || command == "help" || arguments->help) {
    EditorSession session(places, err);
    PrintHelp(out, EditorFields(session.Form()));
    return finish(kExitOk, true, kNothingChanged);
  }
  if (command == "show") {
    const int code = ShowCommand(*arguments, places, out, err);
    return finish(code, code == kExitOk, kNothingChanged);
  }
  if (command == "set") {
    const int code = SetCommand(*arguments, places, out, err);
    return finish(code, code == kExitOk, "the save was written all the same");
  }
  if (command == "flags") {
    const int code = FlagsCommand(*arguments, places, err);
    return finish(code, code == kExitOk, "the flag file was rewritten all the same");
  }
  if (command == "backups") {
    const int code = BackupsCommand(*arguments, places, out, err);
    return finish(code, code == kExitOk, kNothingChanged);
  }
  if (command == "restore") {
    const int code = RestoreCommand(*arguments, places, out, err);
    return finish(code, code == kExitOk, "the file was restored all the same");
  }
  if (command == "diff") {
    const int code = DiffCommand(*arguments, places, out, err);
    return finish(code, code == kExitOk || code == kExitFieldsDiffer, kNothingChanged);
  }
  return UsageError(err, "unknown command " + command);
}

}  // namespace

int RunSaveCli(const std::vector<std::string>& args, const Places& places, std::ostream& out,
               std::ostream& err) {
  try {
    const int code = Run(args, places, out, err);
    out.flush();
    err.flush();
    return code;
  } catch (const std::exception& e) {
    // Only a fault of the program itself gets here, and its text (a library's words, paths in
    // the system's spelling) tells a user nothing; running out of memory is the one worth naming.
    err << kProgramName << ": "
        << (dynamic_cast<const std::bad_alloc*>(&e) != nullptr
                ? "not enough memory"
                : "the command stopped on an unexpected error")
        << '\n';
    err.flush();
    // For diff, 1 would read as "the saves differ".
    return !args.empty() && args[0] == "diff" ? kExitDiffTrouble : kExitRefused;
  }
}
