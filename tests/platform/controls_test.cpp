#include "platform/controls.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/forms.h"
#include "support/fake_dialogs.h"

namespace {

struct CountingPeer : Peer {
  void Refresh() override { ++refreshes; }
  int refreshes = 0;
};

TEST(MaskEdit, ChangeEventRunsBeforeTheWriteReturnsAndOnlyForADifferentText) {
  TForm form;
  TMaskEdit edit(&form, "Edit");
  std::vector<std::string> seen;
  edit.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &edit);
    seen.push_back(edit.Text());
  };

  edit.SetText("12");
  EXPECT_EQ(seen, std::vector<std::string>{"12"});
  edit.SetText("12");
  EXPECT_EQ(seen.size(), 1u) << "the same text raises nothing";
  edit.SetText("");
  EXPECT_EQ(seen, (std::vector<std::string>{"12", ""}));
}

TEST(MaskEdit, WritesFromInsideTheChangeHandlerNest) {
  TForm form;
  TMaskEdit edit(&form, "Edit");
  int depth = 0, deepest = 0;
  // Like the field rules: normalise to a shorter text until it is stable.
  edit.OnChange = [&](TObject*) {
    ++depth;
    deepest = std::max(deepest, depth);
    if (edit.Text().size() > 1) edit.SetText(edit.Text().substr(1));
    --depth;
  };
  edit.SetText("abcd");
  EXPECT_EQ(edit.Text(), "d");
  EXPECT_EQ(deepest, 4);
}

TEST(MaskEdit, MaxLengthLimitsTypingButNeverTheProgramsOwnText) {
  TForm form;
  TMaskEdit edit(&form, "Edit");
  edit.SetMaxLength(3);
  edit.SetText("1000");
  EXPECT_EQ(edit.Text(), "1000");

  struct Case {
    std::string before, typed;
    bool accepted;
  };
  const Case cases[] = {
      {"", "123", true},
      {"12", "1234", false},
      {"1000", "100", true},  // deleting from a longer text
      {"1000", "10000", false},
      {"", "\x8c\x8e\x96\xe9", false},  // two double-byte characters are four bytes
  };
  for (const Case& c : cases) {
    edit.SetText(c.before);
    EXPECT_EQ(edit.AcceptsTyped(c.typed), c.accepted) << c.before << " -> " << c.typed;
  }
  edit.SetMaxLength(0);
  EXPECT_TRUE(edit.AcceptsTyped(std::string(100, '9'))) << "0 means no limit";
}

TEST(MaskEdit, UserTextRunsTheHandlerAndAnExceptionGoesToTheApplication) {
  RecordingMessageBoxes boxes;
  TApplication app;
  app.SetTitle("Title");
  app.SetMessageBoxRunner(&boxes);
  Application = &app;

  TForm form;
  TMaskEdit edit(&form, "Edit");
  edit.OnChange = [](TObject*) { throw std::runtime_error("broken"); };
  edit.UserSetText("x");
  EXPECT_EQ(edit.Text(), "x");
  EXPECT_EQ(boxes.shown, (std::vector<ShownBox>{{"broken.", "Title", kMbIconStop}}));
  Application = nullptr;
}

TEST(UpDown, PositionFromCodeIsHeldInsideTheRangeAndRaisesNothing) {
  TForm form;
  TUpDown spin(&form, "Spin");
  spin.SetMin(-1);
  spin.SetMax(24);
  int clicks = 0;
  spin.OnClick = [&](TObject*, TUDBtnType) { ++clicks; };

  const struct {
    int set, held;
  } cases[] = {{5, 5}, {24, 24}, {25, 24}, {-1, -1}, {-2, -1}, {-32768, -1}, {32767, 24}};
  for (const auto& c : cases) {
    spin.SetPosition(c.set);
    EXPECT_EQ(spin.Position(), c.held) << c.set;
  }
  EXPECT_EQ(clicks, 0);
}

TEST(UpDown, UserStepsMoveByTheIncrementStopAtTheEndsAndNeverWrap) {
  TForm form;
  TUpDown spin(&form, "Spin");
  spin.SetMin(0);
  spin.SetMax(255);
  spin.SetIncrement(7);
  std::vector<int> clicked;
  std::vector<TUDBtnType> buttons;
  spin.OnClick = [&](TObject*, TUDBtnType button) {
    clicked.push_back(spin.Position());  // the new position is readable in the handler
    buttons.push_back(button);
  };

  spin.SetPosition(245);
  spin.UserStep(TUDBtnType::Next);
  spin.UserStep(TUDBtnType::Next);
  spin.UserStep(TUDBtnType::Next);  // at Max: nothing moves, nothing is raised
  spin.UserStep(TUDBtnType::Prev);
  EXPECT_EQ(clicked, (std::vector<int>{252, 255, 248}));
  EXPECT_EQ(buttons,
            (std::vector<TUDBtnType>{TUDBtnType::Next, TUDBtnType::Next, TUDBtnType::Prev}));

  spin.SetPosition(3);
  spin.UserStep(TUDBtnType::Prev);
  spin.UserStep(TUDBtnType::Prev);
  EXPECT_EQ(spin.Position(), 0);
  EXPECT_EQ(clicked.back(), 0);
  EXPECT_EQ(clicked.size(), 4u);
}

TEST(UpDown, PositionSetInsideTheClickHandlerIsKept) {
  TForm form;
  TUpDown spin(&form, "Spin");
  spin.SetMin(-1);
  spin.SetMax(24);
  spin.OnClick = [&](TObject*, TUDBtnType) {
    if (spin.Position() == spin.Max()) spin.SetPosition(0);
  };
  spin.SetPosition(23);
  spin.UserStep(TUDBtnType::Next);
  EXPECT_EQ(spin.Position(), 0);
}

TEST(UpDown, ChangingTheRangeLeavesThePosition) {
  TForm form;
  TUpDown spin(&form, "Spin");
  spin.SetMax(32);
  spin.SetPosition(31);
  spin.SetMax(29);
  EXPECT_EQ(spin.Position(), 31);
}

TEST(SpeedButton, PressingOneReleasesTheOthersOfItsGroup) {
  TForm form;
  TSpeedButton a(&form, "A"), b(&form, "B"), c(&form, "C"), loner(&form, "Loner");
  for (TSpeedButton* button : {&a, &b, &c}) button->SetGroupIndex(1);
  std::vector<std::string> ran;
  for (TSpeedButton* button : {&a, &b, &c, &loner}) {
    button->OnClick = [&ran, button](TObject*) { ran.push_back(button->Name()); };
  }

  a.UserClick();
  EXPECT_TRUE(a.Down());
  b.UserClick();
  EXPECT_FALSE(a.Down());
  EXPECT_TRUE(b.Down());
  b.UserClick();  // the pressed one stays down and runs again
  EXPECT_TRUE(b.Down());
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "B"}));

  c.SetDown(true);  // from code: no handler
  EXPECT_FALSE(b.Down());
  EXPECT_TRUE(c.Down());
  EXPECT_EQ(ran.size(), 3u);

  loner.UserClick();
  EXPECT_FALSE(loner.Down()) << "a button outside any group springs back";
  EXPECT_TRUE(c.Down());
}

TEST(MenuItem, ClickRunsOnlyWhenEnabledAndCheckMarksStayIndependent) {
  TForm form;
  TMenuItem small(&form, "Small"), large(&form, "Large");
  small.SetGroupIndex(1);
  large.SetGroupIndex(1);
  int clicks = 0;
  small.OnClick = [&](TObject*) { ++clicks; };
  small.SetEnabled(false);
  small.UserClick();
  EXPECT_EQ(clicks, 0);
  small.SetEnabled(true);
  small.UserClick();
  EXPECT_EQ(clicks, 1);

  small.SetChecked(true);
  large.SetChecked(true);
  EXPECT_TRUE(small.Checked()) << "plain check marks, not radio items";
}

TEST(Peer, IsToldOfEveryVisibleChangeAndNothingElse) {
  TForm form;
  TLabel label(&form, "Label");
  CountingPeer peer;
  label.SetPeer(&peer);
  label.SetCaption("a");
  label.SetCaption("a");
  label.SetVisible(false);
  label.SetVisible(false);
  EXPECT_EQ(peer.refreshes, 2);
}

}  // namespace
