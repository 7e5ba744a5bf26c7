#include "views/cli/form_reader.h"

#include <utility>

#include "services/cp932.h"
#include "services/hex.h"
#include "views/cli/session.h"

namespace {

std::string Utf8(const AnsiString& text) { return Cp932ToUtf8(text); }

// The inventory as a user sees it: each category button pressed in turn, the visible rows read.
void ReadInventory(EditorForm& form, WindowView& view) {
  int item = 0;
  for (TSpeedButton& button : form.CategoryButtons) {
    button.UserClick();
    ShownCategory category{Utf8(button.Caption()), {}};
    for (const FieldRow& row : kFieldTable) {
      const TMaskEdit& edit = form.BoxOf(row);
      if (row.itemRow == 0 || !edit.Visible()) continue;
      category.rows.push_back(
          {"item" + std::to_string(++item), Utf8(form.LabelOf(row).Caption()), Utf8(edit.Text())});
      if (const TLabel* heading = FindFieldControls(form, row).heading) {
        view.itemsHeading = Utf8(heading->Caption());
      }
    }
    view.categories.push_back(std::move(category));
  }
}

}  // namespace

bool ListedByName(const FieldRow& row) { return row.heading == "MoodHeading"; }

WindowView ReadUpperFields(EditorForm& form, const std::vector<EditorField>& fields) {
  WindowView view;
  for (const EditorField& field : fields) {
    if (field.IsItem()) continue;
    const FieldRow& row = *field.row;
    const TLabel* heading = FindFieldControls(form, row).heading;
    const std::string caption = Utf8(form.LabelOf(row).Caption());
    view.fields.push_back({&row, field.key, heading ? Utf8(heading->Caption()) : caption, caption,
                           field.edit->Text()});
  }
  view.weekdayLabel = Utf8(form.WeekdayLabel.Caption());
  view.weekdayValue = form.WeekdayValue;
  return view;
}

std::optional<WindowView> OpenAndRead(EditorSession& session, const std::string& file,
                                      std::vector<uint8_t>* bytesRead) {
  EditorForm& form = session.Form();
  if (!session.Open(file)) return std::nullopt;
  if (bytesRead) *bytesRead = form.Image.Bytes();
  WindowView view = ReadUpperFields(form, EditorFields(form));
  ReadInventory(form, view);
  if (session.Failed()) return std::nullopt;
  return view;
}

std::vector<ShownValue> ShownValues(const WindowView& view) {
  std::vector<ShownValue> values;
  for (const ShownField& field : view.fields) {
    const FieldRow& row = *field.row;
    const std::string text = Utf8(field.text);
    const std::string name = ListedByName(row) ? field.caption : std::string();
    const ImageField bytes = row.save.bytes;
    if (row.rule == FieldRule::Text) {
      values.push_back(
          {field.key, name, text, JsonText(text), bytes, ShownValue::Beside::WhereSame, "bytes "});
      values.push_back({field.key + "Hex",
                        {},
                        ToHex(field.text),
                        JsonText(ToHex(field.text)),
                        bytes,
                        ShownValue::Beside::Nothing,
                        {},
                        true});
      continue;
    }
    values.push_back({field.key, name, text, JsonNumberOrText(text), bytes});
    if (row.rule == FieldRule::Day) {
      // The weekday follows the date.
      values.push_back({"weekday",
                        {},
                        view.weekdayLabel,
                        JsonText(view.weekdayLabel),
                        bytes,
                        ShownValue::Beside::Always});
      const std::string stored = std::to_string(view.weekdayValue);
      values.push_back({"weekdayValue",
                        {},
                        stored,
                        JsonNumberOrText(stored),
                        kSaveLayout.weekdayRead,
                        ShownValue::Beside::Nothing,
                        {},
                        true});
    }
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
