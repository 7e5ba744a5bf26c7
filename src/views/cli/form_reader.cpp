#include "views/cli/form_reader.h"

#include <utility>

#include "services/cp932.h"
#include "services/hex.h"
#include "views/cli/session.h"

namespace {

std::string Utf8(const AnsiString& text) { return Cp932ToUtf8(text); }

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

}  // namespace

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

std::optional<WindowView> OpenAndRead(EditorSession& session, const std::string& file,
                                      std::vector<uint8_t>* bytesRead) {
  EditorForm& form = session.Form();
  if (!session.Open(file)) return std::nullopt;
  if (bytesRead) *bytesRead = form.Image.Bytes();
  WindowView view = ReadUpperFields(form, EditorFields(form));
  view.categories = ReadInventory(form);
  if (session.Failed()) return std::nullopt;
  return view;
}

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
