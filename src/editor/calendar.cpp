#include <cstddef>
#include <cstdint>

#include "app/form.h"
#include "editor/field_rules.h"
#include "platform/cp932.h"
#include "resources/tables.h"

namespace {

// The month tables are indexed by the month spinner's position. Only the month rule keeps
// that position in 1..12; a damaged save can put 13 there, so anything outside the tables
// counts as no month set yet (entry 0) instead of reading past their end.
size_t MonthIndex(int16_t month) {
  return month >= 0 && static_cast<size_t>(month) < MonthDays.size() ? static_cast<size_t>(month)
                                                                     : 0;
}

// Min and Max of these spinners are sentinels one step outside the valid values.
void StoreWithinSentinels(const TForm1& form, TMaskEdit& edit, TUpDown& spinner) {
  StoreText(form, edit, spinner, spinner.Min() + 1, spinner.Max() - 1);
}

// A step that lands on a sentinel goes round to the other end.
void WrapAround(TUpDown& spinner, int atMax, int atMin) {
  if (spinner.Position() == spinner.Max()) spinner.SetPosition(atMax);
  if (spinner.Position() == spinner.Min()) spinner.SetPosition(atMin);
}

}  // namespace

void TForm1::UpDown14Click(TObject*, TUDBtnType) {
  WrapAround(UpDown14, 1, 12);
  ShowPosition(MaskEdit14, UpDown14);
}

void TForm1::UpDown15Click(TObject*, TUDBtnType) {
  WrapAround(UpDown15, 1, static_cast<int16_t>(MonthDays[MonthIndex(UpDown14.Position())]));
  ShowPosition(MaskEdit15, UpDown15);
}

void TForm1::UpDown16Click(TObject*, TUDBtnType) {
  WrapAround(UpDown16, 0, 23);
  ShowPosition(MaskEdit16, UpDown16);
}

void TForm1::UpDown17Click(TObject*, TUDBtnType) {
  WrapAround(UpDown17, 0, 55);
  ShowPosition(MaskEdit17, UpDown17);
}

// Every change of the month sets the day's range and re-clamps the day from its box's text,
// also when that text stays the same.
void TForm1::MaskEdit14Change(TObject* sender) {
  StoreWithinSentinels(*this, MaskEdit14, UpDown14);
  UpDown15.SetMax(static_cast<int16_t>(MonthDayLimits[MonthIndex(UpDown14.Position())]));
  MaskEdit15Change(sender);
}

void TForm1::MaskEdit15Change(TObject*) {
  StoreWithinSentinels(*this, MaskEdit15, UpDown15);
  UpdateWeekday();
}

void TForm1::MaskEdit16Change(TObject*) { StoreWithinSentinels(*this, MaskEdit16, UpDown16); }
void TForm1::MaskEdit17Change(TObject*) { StoreWithinSentinels(*this, MaskEdit17, UpDown17); }

// The day spinner never goes below 0 nor above 32, so the remainder is always 0..6.
void TForm1::UpdateWeekday() {
  static const AnsiString kOpen = Sjis("（");
  static const AnsiString kClose = Sjis("曜日）");
  const int16_t day = UpDown15.Position();
  const auto offset = static_cast<int16_t>(WeekdayOffsets[MonthIndex(UpDown14.Position())]);
  const auto sum = static_cast<int16_t>(day + offset);
  WeekdayValue = static_cast<int16_t>(sum % 7);
  Label03.SetCaption(kOpen + WeekdayNames[static_cast<size_t>(WeekdayValue)] + kClose);
}
