#pragma once

// The field table: one row for every value the window edits, in reading order (date, clock,
// money, name, the heroines, the item rows). Everything that goes over the fields reads it:
// opening a save and Save As, the form's event binding, the command line's field names and
// every view's accessible names.
//
// A view finds a row's controls on the form by their layout names:
//
//   for (const FieldRow& row : kFieldTable) {
//     const FieldControls controls = FindFieldControls(form, row);
//     // controls.box, controls.spinner (none for the name), controls.label, controls.heading
//   }
//
// Adding a field is one row here, plus its controls in the window's layout
// (resources/layout.cpp); the form makes them from the row. A value at a place of the save that
// no accessor reads yet also needs its bytes in savefile/save_layout.h and an accessor below.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "fields/field_rules.h"
#include "resources/tables.h"
#include "savefile/save_image.h"

class TForm;
class TLabel;

// Where a field's value lives in the save, and how it goes between the save and the control:
// a number for a pair (as its spinner holds it), a text for a box with no spinner. None for
// the item rows, whose values follow the category on view (form/inventory.cpp).
struct SaveAccessor {
  ImageField bytes = {};  // what the value is read from
  int (*read)(const SaveImage&) = nullptr;
  void (*write)(SaveImage&, int) = nullptr;
  AnsiString (*readText)(const SaveImage&) = nullptr;
  void (*writeText)(SaveImage&, const AnsiString&) = nullptr;
};

struct FieldRow {
  std::string_view key;      // its name on the command line
  std::string_view box;      // the edit box, by its name in the layout
  std::string_view spinner;  // the spinner beside it; empty for a box alone
  std::string_view label;    // the label that names it
  std::string_view heading;  // the heading of its part of the window; empty where its label is one
  FieldRule rule = FieldRule::Clamp;
  int itemRow = 0;  // 1..5 for the item rows, whose label and value follow the category on view
  SaveAccessor save = {};
};

namespace field_table_detail {

template <int K>
constexpr SaveAccessor HeroineInSave() {
  return {HeroineField(kSaveLayout.heroineRead, K),
          [](const SaveImage& image) -> int { return image.Heroine(K); },
          [](SaveImage& image, int value) { image.SetHeroine(K, value); }};
}

inline constexpr SaveAccessor kMonthInSave{
    kSaveLayout.date, [](const SaveImage& image) { return image.Month(); },
    [](SaveImage& image, int month) { image.SetMonth(month); }};
inline constexpr SaveAccessor kDayInSave{kSaveLayout.date,
                                         [](const SaveImage& image) { return image.Day(); },
                                         [](SaveImage& image, int day) { image.SetDay(day); }};
inline constexpr SaveAccessor kHourInSave{kSaveLayout.time,
                                          [](const SaveImage& image) { return image.Hour(); },
                                          [](SaveImage& image, int hour) { image.SetHour(hour); }};
inline constexpr SaveAccessor kMinuteInSave{
    kSaveLayout.time, [](const SaveImage& image) { return image.Minute(); },
    [](SaveImage& image, int minute) { image.SetMinute(minute); }};
inline constexpr SaveAccessor kMoneyInSave{
    kSaveLayout.money, [](const SaveImage& image) -> int { return image.MoneyHundreds(); },
    [](SaveImage& image, int hundreds) { image.SetMoneyHundreds(hundreds); }};
inline constexpr SaveAccessor kNameInSave{
    kSaveLayout.name, nullptr, nullptr, [](const SaveImage& image) { return image.Name(); },
    [](SaveImage& image, const AnsiString& name) { image.SetName(name); }};

}  // namespace field_table_detail

#define HEROINE_ROW(n)                                                                        \
  FieldRow {                                                                                  \
    "heroine" #n, "Heroine" #n "Edit", "Heroine" #n "Spin", "HeroineLabel" #n, "MoodHeading", \
        FieldRule::Clamp, 0, field_table_detail::HeroineInSave<n - 1>()                       \
  }
#define ITEM_ROW(n)                                                                   \
  FieldRow {                                                                          \
    "itemRow" #n, "Item" #n "Edit", "Item" #n "Spin", "ItemLabel" #n, "ItemsHeading", \
        FieldRule::Clamp, n                                                           \
  }

inline constexpr std::array kFieldTable = {
    FieldRow{"month", "MonthEdit", "MonthSpin", "MonthUnit", "DateHeading", FieldRule::Month, 0,
             field_table_detail::kMonthInSave},
    FieldRow{"day", "DayEdit", "DaySpin", "DayUnit", "DateHeading", FieldRule::Day, 0,
             field_table_detail::kDayInSave},
    FieldRow{"hour", "HourEdit", "HourSpin", "HourUnit", "TimeHeading", FieldRule::Wrap, 0,
             field_table_detail::kHourInSave},
    FieldRow{"minute", "MinuteEdit", "MinuteSpin", "MinuteUnit", "TimeHeading", FieldRule::Wrap, 0,
             field_table_detail::kMinuteInSave},
    FieldRow{"money", "MoneyEdit", "MoneySpin", "MoneyHeading", "", FieldRule::Hundreds, 0,
             field_table_detail::kMoneyInSave},
    FieldRow{"name", "NameEdit", "", "NameHeading", "", FieldRule::Text, 0,
             field_table_detail::kNameInSave},
    HEROINE_ROW(1),
    HEROINE_ROW(2),
    HEROINE_ROW(3),
    HEROINE_ROW(4),
    HEROINE_ROW(5),
    HEROINE_ROW(6),
    HEROINE_ROW(7),
    HEROINE_ROW(8),
    HEROINE_ROW(9),
    HEROINE_ROW(10),
    HEROINE_ROW(11),
    HEROINE_ROW(12),
    HEROINE_ROW(13),
    ITEM_ROW(1),
    ITEM_ROW(2),
    ITEM_ROW(3),
    ITEM_ROW(4),
    ITEM_ROW(5),
};

#undef HEROINE_ROW
#undef ITEM_ROW

// Where a row stands in the table, by its key; a key the table lacks does not compile.
consteval size_t FieldIndex(std::string_view key) {
  for (size_t i = 0; i < kFieldTable.size(); ++i) {
    if (kFieldTable[i].key == key) return i;
  }
  throw "no such field";
}

// The rows with a spinner (the field pairs), and the boxes alone.
constexpr bool IsPair(const FieldRow& row) { return !row.spinner.empty(); }
inline constexpr size_t kFieldPairCount =
    static_cast<size_t>(std::count_if(kFieldTable.begin(), kFieldTable.end(), IsPair));
inline constexpr size_t kLoneBoxCount = kFieldTable.size() - kFieldPairCount;

// The controls of a row on a form built from the layout; nullptr for what the row has none of
// (the name's spinner, the heading of money and the name).
struct FieldControls {
  TMaskEdit* box = nullptr;
  TUpDown* spinner = nullptr;
  TLabel* label = nullptr;
  TLabel* heading = nullptr;
};
FieldControls FindFieldControls(const TForm& form, const FieldRow& row);
