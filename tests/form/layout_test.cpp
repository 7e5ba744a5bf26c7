#include "resources/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "form/editor_form.h"
#include "services/cp932.h"
#include "support.h"

namespace {

using MainWindow = FormTest;

TEST_F(MainWindow, EveryControlIsLaidOutExactlyOnce) {
  std::set<std::string> laidOut;
  for (const ControlLayout& row : MainWindowControls()) {
    EXPECT_TRUE(laidOut.insert(std::string(row.name)).second) << row.name;
  }
  std::set<std::string> members;
  for (TControl* control : form->Controls()) members.insert(control->Name());
  EXPECT_EQ(laidOut, members);
}

TEST_F(MainWindow, ComponentsAreDeclaredInTheWindowsOrder) {
  std::vector<std::string> names;
  for (TControl* control : form->Controls()) names.push_back(control->Name());
  // A few neighbours that only this order puts side by side.
  const std::vector<std::string> expectedStart = {"Heroine1Spin", "HeroineLabel1", "HeroineLabel3",
                                                  "HeroineLabel4"};
  EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), names.begin()));
  EXPECT_EQ(names.back(), "NameHeading");
  EXPECT_EQ(names.size(), 23u * 2 + 1 /*name box*/ + 29 /*labels*/ + 1 /*shape*/ +
                              1 /*status bar*/ + 7 /*buttons*/);
}

TEST_F(MainWindow, TabOrderVisitsDateTimeMoneyHeroinesItemsThenTheName) {
  std::vector<std::pair<int, std::string>> stops;
  for (TControl* control : form->Controls()) {
    if (auto* edit = dynamic_cast<TMaskEdit*>(control))
      stops.emplace_back(edit->TabOrder(), edit->Name());
  }
  std::sort(stops.begin(), stops.end());
  std::vector<std::string> order;
  for (const auto& stop : stops) order.push_back(stop.second);
  std::vector<std::string> expected = {"MonthEdit", "DayEdit", "HourEdit", "MinuteEdit",
                                       "MoneyEdit"};
  for (int i = 1; i <= 13; ++i) expected.push_back("Heroine" + std::to_string(i) + "Edit");
  for (int i = 1; i <= 5; ++i) expected.push_back("Item" + std::to_string(i) + "Edit");
  expected.push_back("NameEdit");
  EXPECT_EQ(order, expected);
  for (size_t i = 0; i < stops.size(); ++i) EXPECT_EQ(stops[i].first, static_cast<int>(i));
}

TEST_F(MainWindow, FieldPairsHaveTheirRangesStepsAndLimits) {
  struct Pair {
    int n, min, max, increment, maxLength;
  };
  const Pair pairs[] = {{1, 0, 255, 1, 3},  {11, 0, 255, 1, 3}, {12, 0, 255, 7, 3},
                        {13, 0, 255, 1, 9}, {14, 0, 13, 1, 2},  {15, 0, 32, 1, 2},
                        {16, -1, 24, 1, 2}, {17, -1, 56, 5, 2}, {18, 0, 9999, 1, 6},
                        {19, 0, 15, 1, 2},  {23, 0, 15, 1, 2}};
  for (const Pair& p : pairs) {
    const TUpDown* spin = &form->FieldPairs()[p.n - 1]->Spin;
    const TMaskEdit* edit = &form->FieldPairs()[p.n - 1]->Edit;
    EXPECT_EQ(spin->Min(), p.min) << p.n;
    EXPECT_EQ(spin->Max(), p.max) << p.n;
    EXPECT_EQ(spin->Increment(), p.increment) << p.n;
    EXPECT_EQ(edit->MaxLength(), p.maxLength) << p.n;
    EXPECT_EQ(edit->ImeMode(), TImeMode::Disable) << p.n;
    EXPECT_EQ(spin->Position(), 0);
    EXPECT_EQ(edit->Text(), "");
  }
  EXPECT_EQ(form->NameEdit.MaxLength(), 16);
  EXPECT_EQ(form->NameEdit.ImeMode(), TImeMode::Open);
}

TEST_F(MainWindow, MenuHasItsEntriesCaptionsHintsAndStartState) {
  ASSERT_EQ(form->Menu(), &form->MainMenu);
  std::vector<std::string> bar;
  for (TMenuItem* item : form->MainMenu.Items()) bar.push_back(item->Name());
  EXPECT_EQ(bar, (std::vector<std::string>{"FileMenu", "SizeMenu", "MusicCgMenu", "AboutCommand"}));
  EXPECT_EQ(form->OpenCommand.Parent(), &form->FileMenu);
  EXPECT_EQ(form->ClearAllCommand.Parent(), &form->MusicCgMenu);
  EXPECT_TRUE(form->AboutCommand.Items().empty());

  EXPECT_EQ(form->OpenCommand.Caption(), Sjis("開く(&O)..."));
  EXPECT_EQ(form->OpenCommand.Hint(), Sjis("セーブデータファイルを開きます"));
  EXPECT_EQ(form->FileMenu.Hint(), "");
  EXPECT_EQ(form->AboutCommand.Hint(), "");
  EXPECT_FALSE(form->SaveAsCommand.Enabled());
  EXPECT_TRUE(form->SmallFontCommand.Checked());
  EXPECT_FALSE(form->LargeFontCommand.Checked());
  EXPECT_EQ(form->LargeFontCommand.GroupIndex(), 1);
}

TEST_F(MainWindow, CaptionHasTheIdeographicSpaceAndTheDialogsTheirFilter) {
  EXPECT_EQ(form->Caption(), Sjis("Tolvane for Windows95　エディタ"));
  EXPECT_EQ(form->Caption().substr(21, 2), "\x81\x40");
  EXPECT_EQ(form->OpenDialog.Filter(), Sjis("セーブデータ|Flag0?"));
  EXPECT_EQ(form->SaveDialog.Filter(), Sjis("セーブデータ|Flag0?"));
}

TEST_F(MainWindow, CategoryButtonsShareOneGroupAndNoneIsDown) {
  const char* captions[] = {"本", "ｵﾙｺﾞｰﾙ", "ｱｲﾃﾑ", "ｱｸｾｻﾘ", "薬", "ｲﾌｸ", "その他"};
  int left = 28;
  for (int i = 0; i < kCategoryCount; ++i) {
    const TSpeedButton* button = &form->CategoryButtons[static_cast<size_t>(i)];
    EXPECT_EQ(button->Caption(), Sjis(captions[i]));
    EXPECT_EQ(button->GroupIndex(), 1);
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(button->Left(), left);
    left += 48;
  }
}

TEST_F(MainWindow, StatusBarShowsMenuHintsOnceCreated) {
  app.SetHint(form->OpenCommand.Hint());
  EXPECT_EQ(form->StatusBar.SimpleText(), Sjis("セーブデータファイルを開きます"));
  app.SetHint("");
  EXPECT_EQ(form->StatusBar.SimpleText(), "");
}

TEST_F(MainWindow, AboutShowsFiveLinesWithOnlyAnOkButton) {
  form->AboutCommand.UserClick();
  const std::vector<ShownBox> shown = TakeBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Tolvane for Windows95");
  EXPECT_EQ(shown[0].flags, 0u);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = shown[0].text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(shown[0].text.substr(start, end - start));
  }
  lines.push_back(shown[0].text.substr(start));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], Sjis("Tolvane for Windows95 エディタ"));
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "           Version 0.05a");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4].rfind("     ", 0), 0u);
  EXPECT_NE(lines[4][5], ' ');
  EXPECT_NE(lines[4].find("Pelmora"), std::string::npos);
}

TEST_F(MainWindow, ExitClosesTheWindowWithoutAQuestion) {
  form->Show();
  form->ExitCommand.UserClick();
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
