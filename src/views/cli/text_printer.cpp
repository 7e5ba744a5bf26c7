#include "views/cli/text_printer.h"

#include <algorithm>
#include <ostream>
#include <string_view>

#include "services/cp932.h"
#include "views/cli/line_text.h"

namespace {

std::string Utf8(const AnsiString& text) { return Cp932ToUtf8(text); }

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

}  // namespace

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

void PrintChange(std::ostream& out, const std::string& key, const std::string& name,
                 const std::string& oldText, const std::string& newText) {
  out << LineText(name.empty() ? key : key + " (" + name + ")") << ": " << LineText(oldText)
      << " -> " << LineText(newText) << '\n';
}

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
