#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "services/cp932.h"
#include "support.h"

namespace {

using CalendarTest = FormTest;

// The game's year, worked out here on its own: April 1 is a Monday, then April to December
// and January to March follow without a gap and without a leap day.
constexpr std::array<int, 12> kMonthOrder = {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};
constexpr std::array<int, 13> kLength = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const std::array<std::string, 7> kWeekdayLabels = {"（日曜日）", "（月曜日）", "（火曜日）",
                                                   "（水曜日）", "（木曜日）", "（金曜日）",
                                                   "（土曜日）"};

int CalendarWeekday(int month, int day) {
  int daysSinceApril1 = 0;
  for (int m : kMonthOrder) {
    if (m == month) break;
    daysSinceApril1 += kLength[static_cast<size_t>(m)];
  }
  daysSinceApril1 += day - 1;
  return (1 + daysSinceApril1) % 7;  // Sunday is 0
}

std::string Label(const EditorForm& form) { return Cp932ToUtf8(form.WeekdayLabel.Caption()); }

void TypeDate(EditorForm& form, int month, int day) {
  form.Month.Edit.UserSetText(std::to_string(month));
  form.Day.Edit.UserSetText(std::to_string(day));
}

TEST_F(CalendarTest, WeekdayOfEveryDateMatchesTheCalendar) {
  ASSERT_EQ(CalendarWeekday(3, 31), 1);  // the year ends on a Monday too
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= kLength[static_cast<size_t>(month)]; ++day) {
      TypeDate(*form, month, day);
      ASSERT_EQ(form->Month.Spin.Position(), month);
      ASSERT_EQ(form->Day.Spin.Position(), day);
      const int expected = CalendarWeekday(month, day);
      EXPECT_EQ(form->WeekdayValue, expected) << month << "/" << day;
      EXPECT_EQ(Label(*form), kWeekdayLabels[static_cast<size_t>(expected)]) << month << "/" << day;
    }
  }
}

TEST_F(CalendarTest, WeekdayLabelTexts) {
  struct Case {
    int month, day, weekday;
    const char* label;
  };
  const std::vector<Case> cases = {
      {4, 1, 1, "（月曜日）"},
      {1, 1, 3, "（水曜日）"},
      {3, 31, 1, "（月曜日）"},
      {6, 30, 0, "（日曜日）"},
  };
  ASSERT_EQ(form->WeekdayLabel.Caption(), "");
  for (const Case& c : cases) {
    TypeDate(*form, c.month, c.day);
    EXPECT_EQ(form->WeekdayValue, c.weekday) << c.month << "/" << c.day;
    EXPECT_EQ(form->WeekdayLabel.Caption(), Sjis(c.label)) << c.month << "/" << c.day;
  }
}

struct Step {
  int pair;
  std::string typed;
  TUDBtnType button;
  std::string box;
};

TEST_F(CalendarTest, SpinnersWrapAtTheirEnds) {
  const auto up = TUDBtnType::Next;
  const auto down = TUDBtnType::Prev;
  const std::vector<Step> steps = {
      {14, "12", up, "1"},   {14, "1", down, "12"},  {14, "6", up, "7"},   {16, "23", up, "0"},
      {16, "0", down, "23"}, {16, "12", down, "11"}, {17, "55", up, "0"},  {17, "0", down, "55"},
      {17, "53", up, "0"},   {17, "3", down, "55"},  {17, "50", up, "55"}, {17, "7", down, "2"},
  };
  for (const Step& s : steps) {
    TMaskEdit& edit = form->FieldPairs()[static_cast<size_t>(s.pair - 1)]->Edit;
    TUpDown& spinner = form->FieldPairs()[static_cast<size_t>(s.pair - 1)]->Spin;
    edit.UserSetText(s.typed);
    spinner.UserStep(s.button);
    EXPECT_EQ(edit.Text(), s.box) << "pair " << s.pair << " from " << s.typed;
    EXPECT_EQ(std::to_string(spinner.Position()), s.box) << "pair " << s.pair;
    EXPECT_TRUE(edit.Focused()) << "pair " << s.pair;
  }
}

TEST_F(CalendarTest, MinuteSpinnerRunsRoundInFives) {
  form->Minute.Edit.UserSetText("45");
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    form->Minute.Spin.UserStep(TUDBtnType::Next);
    seen.push_back(form->Minute.Edit.Text());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"50", "55", "0", "5"}));
}

TEST_F(CalendarTest, DaySpinnerWrapsAtTheMonthsLength) {
  struct Case {
    int month;
    std::string typed;
    TUDBtnType button;
    std::string box;
  };
  const std::vector<Case> cases = {
      {2, "28", TUDBtnType::Next, "1"}, {2, "1", TUDBtnType::Prev, "28"},
      {7, "1", TUDBtnType::Prev, "31"}, {4, "30", TUDBtnType::Next, "1"},
      {4, "1", TUDBtnType::Prev, "30"}, {1, "15", TUDBtnType::Next, "16"},
  };
  for (const Case& c : cases) {
    form->Month.Edit.UserSetText(std::to_string(c.month));
    form->Day.Edit.UserSetText(c.typed);
    form->Day.Spin.UserStep(c.button);
    EXPECT_EQ(form->Day.Edit.Text(), c.box) << c.month << "/" << c.typed;
    EXPECT_EQ(std::to_string(form->Day.Spin.Position()), c.box);
    EXPECT_EQ(form->WeekdayValue, CalendarWeekday(c.month, form->Day.Spin.Position()));
  }
}

TEST_F(CalendarTest, ChangingTheMonthReclampsTheDay) {
  // January 31, then February by the spinner.
  TypeDate(*form, 1, 31);
  form->Month.Spin.UserStep(TUDBtnType::Next);
  EXPECT_EQ(form->Month.Edit.Text(), "2");
  EXPECT_EQ(form->Day.Edit.Text(), "28");
  EXPECT_EQ(form->Day.Spin.Position(), 28);
  EXPECT_EQ(form->Day.Spin.Max(), 29);
  EXPECT_EQ(Label(*form), "（金曜日）");
  EXPECT_EQ(form->WeekdayValue, 5);
  form->Day.Spin.UserStep(TUDBtnType::Next);
  EXPECT_EQ(form->Day.Edit.Text(), "1");

  // January 31, then February typed.
  TypeDate(*form, 1, 31);
  form->Month.Edit.UserSetText("2");
  EXPECT_EQ(form->Day.Edit.Text(), "28");
  EXPECT_EQ(Label(*form), "（金曜日）");

  // March 31 to April.
  TypeDate(*form, 3, 31);
  form->Month.Spin.UserStep(TUDBtnType::Next);
  EXPECT_EQ(form->Day.Edit.Text(), "30");
  EXPECT_EQ(form->Day.Spin.Max(), 31);

  // December 31 wraps to January 31.
  TypeDate(*form, 12, 31);
  form->Month.Spin.UserStep(TUDBtnType::Next);
  EXPECT_EQ(form->Month.Edit.Text(), "1");
  EXPECT_EQ(form->Day.Edit.Text(), "31");
  EXPECT_EQ(Label(*form), "（金曜日）");

  // A day typed past the month's end.
  TypeDate(*form, 4, 31);
  EXPECT_EQ(form->Day.Edit.Text(), "30");
}

TEST_F(CalendarTest, EveryMonthChangeRecomputesTheWeekdayEvenWithTheSameDay) {
  TypeDate(*form, 4, 10);
  form->WeekdayValue = 6;  // as an open leaves it: the save's own value
  form->Month.Edit.UserSetText("5");
  EXPECT_EQ(form->Day.Edit.Text(), "10");
  EXPECT_EQ(form->WeekdayValue, CalendarWeekday(5, 10));
}

TEST_F(CalendarTest, BeforeAnyMonthIsSet) {
  EXPECT_EQ(form->Day.Spin.Max(), 32);
  EXPECT_EQ(form->WeekdayValue, 0);

  // The month's down arrow cannot move.
  form->Month.Spin.UserStep(TUDBtnType::Prev);
  EXPECT_EQ(form->Month.Spin.Position(), 0);
  EXPECT_EQ(form->Month.Edit.Text(), "");
  EXPECT_EQ(form->WeekdayLabel.Caption(), "");

  // The day runs 1..31, the weekday of day d is d mod 7.
  for (int day = 1; day <= 31; ++day) {
    form->Day.Edit.UserSetText(std::to_string(day));
    EXPECT_EQ(form->Day.Spin.Position(), day);
    EXPECT_EQ(form->WeekdayValue, day % 7) << day;
    EXPECT_EQ(Label(*form), kWeekdayLabels[static_cast<size_t>(day % 7)]) << day;
  }
  form->Day.Edit.UserSetText("32");
  EXPECT_EQ(form->Day.Edit.Text(), "31");
  form->Day.Spin.UserStep(TUDBtnType::Next);
  EXPECT_EQ(form->Day.Edit.Text(), "1");

  // Down from 1 wraps to "no days", which the day rule raises to 1 again.
  form->Day.Spin.UserStep(TUDBtnType::Prev);
  EXPECT_EQ(form->Day.Edit.Text(), "1");
  EXPECT_EQ(form->Day.Spin.Position(), 1);
  EXPECT_EQ(form->Month.Spin.Position(), 0);
}

// Only a damaged save can put a month outside 1..12 into the spinner (13 is its Max); the
// calendar then treats it as no month set.
TEST_F(CalendarTest, AMonthOutsideTheTablesCountsAsNoMonth) {
  for (int damaged : {13, 500, 32767}) {
    TypeDate(*form, 3, 31);
    form->Month.Spin.SetPosition(damaged);
    ASSERT_EQ(form->Month.Spin.Position(), 13);

    form->Day.Edit.UserSetText("10");
    EXPECT_EQ(form->WeekdayValue, 3) << damaged;
    EXPECT_EQ(Label(*form), "（水曜日）") << damaged;

    form->Day.Edit.UserSetText("1");
    form->Day.Spin.UserStep(TUDBtnType::Prev);
    EXPECT_EQ(form->Day.Edit.Text(), "1") << damaged;
    EXPECT_EQ(form->Day.Spin.Position(), 1) << damaged;
    EXPECT_EQ(form->WeekdayValue, 1) << damaged;

    // The month's own arrows bring it back into the year.
    form->Month.Spin.UserStep(TUDBtnType::Prev);
    EXPECT_EQ(form->Month.Edit.Text(), "12");
    EXPECT_EQ(form->Day.Spin.Max(), 32);
  }
}

TEST_F(CalendarTest, ClearingTheDateGivesDayOneOfJanuary) {
  TypeDate(*form, 6, 30);
  form->Month.Edit.UserSetText("");
  EXPECT_EQ(form->Month.Edit.Text(), "1");
  EXPECT_EQ(form->Day.Edit.Text(), "30");
  form->Day.Edit.UserSetText("");
  EXPECT_EQ(form->Day.Edit.Text(), "1");
  EXPECT_EQ(form->WeekdayValue, CalendarWeekday(1, 1));
}

TEST_F(CalendarTest, HourAndMinuteTouchNothingElse) {
  TypeDate(*form, 4, 1);
  form->WeekdayValue = 4;
  form->Hour.Edit.UserSetText("30");
  form->Minute.Edit.UserSetText("59");
  form->Hour.Spin.UserStep(TUDBtnType::Next);
  form->Minute.Spin.UserStep(TUDBtnType::Next);
  EXPECT_EQ(form->Hour.Edit.Text(), "0");
  EXPECT_EQ(form->Minute.Edit.Text(), "0");
  EXPECT_EQ(form->WeekdayValue, 4);
  EXPECT_EQ(form->Day.Edit.Text(), "1");
}

}  // namespace
