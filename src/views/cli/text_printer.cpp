#include "views/cli/text_printer.h"

#include <algorithm>
#include <ostream>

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

void PrintText(std::ostream& out, const std::string& path, const WindowView& view) {
  PrintLine(out, "file", path);
  const std::string* section = nullptr;
  for (const ShownField& field : view.fields) {
    if (!section || *section != field.section) {
      section = &field.section;
      out << "[" << field.section << "]\n";
    }
    // Beside the value, the label that names it; money and the name have it as their heading.
    const bool labelled = !field.row->heading.empty();
    PrintLine(out, field.key, Utf8(field.text), labelled ? field.caption : std::string());
    if (field.row->rule == FieldRule::Day) {
      PrintLine(out, "weekday", view.weekdayLabel,
                "stored weekday value " + std::to_string(view.weekdayValue));
    }
  }
  for (const ShownCategory& category : view.categories) {
    out << "[" << view.itemsHeading << "] " << category.caption << '\n';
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
  bool any = false;
  const size_t count = std::min(before.size(), after.size());
  for (size_t i = 0; i < count; ++i) {
    const ShownValue& value = before[i];
    if (value.onlyBeside) continue;
    std::string oldText = value.text;
    std::string newText = after[i].text;
    const bool beside = value.beside == ShownValue::Beside::Always ||
                        (value.beside == ShownValue::Beside::WhereSame && oldText == newText);
    if (beside && i + 1 < count) {
      oldText += " (" + value.besidePrefix + before[i + 1].text + ")";
      newText += " (" + value.besidePrefix + after[i + 1].text + ")";
    }
    if (oldText == newText) continue;
    PrintChange(out, value.key, value.name, oldText, newText);
    any = true;
  }
  return any;
}
