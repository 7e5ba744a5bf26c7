#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "services/cp932.h"
#include "services/paths.h"
#include "views/cli/cli.h"
#include "views/cli/commands.h"
#include "views/cli/editor_fields.h"
#include "views/cli/form_reader.h"
#include "views/cli/line_text.h"
#include "views/cli/session.h"
#include "views/cli/text_printer.h"

namespace {

struct Assignment {
  const EditorField* field = nullptr;
  AnsiString text;  // code page 932, as typed into the box
};

std::string Utf8(const AnsiString& text) { return Cp932ToUtf8(text); }

}  // namespace

int SetCommand(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.json) return UsageError(err, "set takes no --json");
  if (arguments.positional.size() < 2) {
    return UsageError(err, "set needs a FILE and at least one FIELD=VALUE");
  }
  const std::string& file = arguments.positional[0];
  const std::string target = arguments.output.value_or(file);

  EditorSession session(err);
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
    if (!field.IsItem()) continue;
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
