#include "views/cli/json_printer.h"

#include <ostream>
#include <utility>

#include "services/cp932.h"
#include "services/hex.h"
#include "views/cli/json_output.h"

void PrintJson(std::ostream& out, const std::string& path, const WindowView& view) {
  Json document;
  document["file"] = JsonText(path);
  Json listed = Json::array();
  for (const ShownField& field : view.fields) {
    const std::string text = Cp932ToUtf8(field.text);
    if (ListedByName(*field.row)) {
      listed.push_back({{"field", field.key},
                        {"name", JsonText(field.caption)},
                        {"value", JsonNumberOrText(text)}});
    } else if (field.row->rule == FieldRule::Text) {
      document[field.key] = JsonText(text);
      document[field.key + "Hex"] = ToHex(field.text);
    } else {
      document[field.key] = JsonNumberOrText(text);
    }
    if (field.row->rule == FieldRule::Day) {
      document["weekday"] = JsonText(view.weekdayLabel);
      document["weekdayValue"] = view.weekdayValue;
    }
  }
  document["heroines"] = std::move(listed);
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
