#include <cstddef>
#include <cstdint>

#include "form/editor_form.h"
#include "fields/field_rules.h"
#include "services/cp932.h"
#include "resources/tables.h"

namespace {

// The month tables are indexed by the month spinner's position. Only the month rule keeps
// that position in 1..12; a damaged save can put 13 there, so anything outside the tables
// counts as no month set yet (entry 0) instead of reading past their end.
size_t MonthIndex(int16_t month) {
  return month >= 0 && static_cast<size_t>(month) < MonthDays.size() ? static_cast<size_t>(month)
                                                                     : 0;
}

}  // namespace

void EditorForm::ApplySpinnerStep(FieldPair& pair) {
  switch (pair.Rule) {
    case FieldRule::Clamp:
      break;
    case FieldRule::Hundreds:
      ShowPosition(pair.Edit, pair.Spin, kMoneyUnit);
      return;
    case FieldRule::Month:
    case FieldRule::Wrap:
      WrapWithinSentinels(pair.Spin);
      break;
    case FieldRule::Day:
      // Down from the first day goes to the month's last, also while no month is set (0).
      WrapAround(pair.Spin, pair.Spin.Min() + 1,
                 static_cast<int16_t>(MonthDays[MonthIndex(Month.Spin.Position())]));
      break;
    case FieldRule::Text:
      return;
  }
  ShowPosition(pair.Edit, pair.Spin);
}

void EditorForm::ApplyTypedText(FieldPair& pair) {
  switch (pair.Rule) {
    case FieldRule::Clamp:
      StoreClamped(pair.Edit, pair.Spin);
      return;
    case FieldRule::Hundreds:
      StoreHundreds(pair.Edit, pair.Spin);
      return;
    case FieldRule::Month:
      StoreWithinSentinels(pair.Edit, pair.Spin);
      DayFollowsMonth();
      return;
    case FieldRule::Day:
      StoreWithinSentinels(pair.Edit, pair.Spin);
      UpdateWeekday();
      return;
    case FieldRule::Wrap:
      StoreWithinSentinels(pair.Edit, pair.Spin);
      return;
    case FieldRule::Text:
      return;
  }
}

// The day follows the month: every change of the month sets the day's range and re-clamps the
// day from its box's text, also when that text stays the same.
void EditorForm::DayFollowsMonth() {
  Day.Spin.SetMax(static_cast<int16_t>(MonthDayLimits[MonthIndex(Month.Spin.Position())]));
  ApplyTypedText(Day);
}

// The weekday follows the date. The day spinner never goes below 0 nor above 32, so the
// remainder is always 0..6.
void EditorForm::UpdateWeekday() {
  static const AnsiString kOpen = Sjis("（");
  static const AnsiString kClose = Sjis("曜日）");
  const int16_t day = Day.Spin.Position();
  const auto offset = static_cast<int16_t>(WeekdayOffsets[MonthIndex(Month.Spin.Position())]);
  const auto sum = static_cast<int16_t>(day + offset);
  WeekdayValue = static_cast<int16_t>(sum % 7);
  WeekdayLabel.SetCaption(kOpen + WeekdayNames[static_cast<size_t>(WeekdayValue)] + kClose);
}
