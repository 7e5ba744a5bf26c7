#include "widgets/controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_dialogs.h"
#include "widgets/application.h"
#include "widgets/forms.h"

namespace {

TEST(MaskEdit, ChangeEventRunsBeforeTheWriteReturnsAndOnlyForADifferentText) {
  TApplication app;
  TForm form(app);
  TMaskEdit edit(&form, "Edit");
  std::vector<std::string> seen;
  const Connection handler = edit.OnChange.Connect([&](TObject* sender) {
    EXPECT_EQ(sender, &edit);
    seen.push_back(edit.Text());
  });

  edit.SetText("12");
  EXPECT_EQ(seen, std::vector<std::string>{"12"});
  edit.SetText("12");
  EXPECT_EQ(seen.size(), 1u) << "the same text raises nothing";
  edit.SetText("");
  EXPECT_EQ(seen, (std::vector<std::string>{"12", ""}));
}

TEST(MaskEdit, WritesFromInsideTheChangeHandlerNest) {
  TApplication app;
  TForm form(app);
  TMaskEdit edit(&form, "Edit");
  int depth = 0, deepest = 0;
  // Like the field rules: normalise to a shorter text until it is stable.
  const Connection handler = edit.OnChange.Connect([&](TObject*) {
    ++depth;
    deepest = std::max(deepest, depth);
    if (edit.Text().size() > 1) edit.SetText(edit.Text().substr(1));
    --depth;
  });
  edit.SetText("abcd");
  EXPECT_EQ(edit.Text(), "d");
  EXPECT_EQ(deepest, 4);
}

TEST(MaskEdit, MaxLengthLimitsTypingButNeverTheProgramsOwnText) {
  TApplication app;
  TForm form(app);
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

  TForm form(app);
  TMaskEdit edit(&form, "Edit");
  const Connection handler =
      edit.OnChange.Connect([](TObject*) { throw std::runtime_error("broken"); });
  edit.UserSetText("x");
  EXPECT_EQ(edit.Text(), "x");
  EXPECT_EQ(boxes.shown, (std::vector<ShownBox>{{"broken.", "Title", kMbIconStop}}));
}

TEST(UpDown, PositionFromCodeIsHeldInsideTheRangeAndRaisesNothing) {
  TApplication app;
  TForm form(app);
  TUpDown spin(&form, "Spin");
  spin.SetMin(-1);
  spin.SetMax(24);
  int clicks = 0;
  const Connection handler = spin.OnClick.Connect([&](TObject*, TUDBtnType) { ++clicks; });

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
  TApplication app;
  TForm form(app);
  TUpDown spin(&form, "Spin");
  spin.SetMin(0);
  spin.SetMax(255);
  spin.SetIncrement(7);
  std::vector<int> clicked;
  std::vector<TUDBtnType> buttons;
  const Connection handler = spin.OnClick.Connect([&](TObject*, TUDBtnType button) {
    clicked.push_back(spin.Position());  // the new position is readable in the handler
    buttons.push_back(button);
  });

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
  TApplication app;
  TForm form(app);
  TUpDown spin(&form, "Spin");
  spin.SetMin(-1);
  spin.SetMax(24);
  const Connection handler = spin.OnClick.Connect([&](TObject*, TUDBtnType) {
    if (spin.Position() == spin.Max()) spin.SetPosition(0);
  });
  spin.SetPosition(23);
  spin.UserStep(TUDBtnType::Next);
  EXPECT_EQ(spin.Position(), 0);
}

TEST(UpDown, ChangingTheRangeLeavesThePosition) {
  TApplication app;
  TForm form(app);
  TUpDown spin(&form, "Spin");
  spin.SetMax(32);
  spin.SetPosition(31);
  spin.SetMax(29);
  EXPECT_EQ(spin.Position(), 31);
}

TEST(SpeedButton, PressingOneReleasesTheOthersOfItsGroup) {
  TApplication app;
  TForm form(app);
  TSpeedButton a(&form, "A"), b(&form, "B"), c(&form, "C"), loner(&form, "Loner");
  for (TSpeedButton* button : {&a, &b, &c}) button->SetGroupIndex(1);
  std::vector<std::string> ran;
  std::vector<Connection> handlers;
  for (TSpeedButton* button : {&a, &b, &c, &loner}) {
    handlers.push_back(
        button->OnClick.Connect([&ran, button](TObject*) { ran.push_back(button->Name()); }));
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
  TApplication app;
  TForm form(app);
  TMenuItem small(&form, "Small"), large(&form, "Large");
  small.SetGroupIndex(1);
  large.SetGroupIndex(1);
  int clicks = 0;
  const Connection handler = small.OnClick.Connect([&](TObject*) { ++clicks; });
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

struct PropertyWrite {
  const char* what;
  std::function<void()> write;
};

// Each write, done twice: the first tells the views once (`refreshes` counts), the second,
// of the value already there, tells them nothing.
template <size_t N>
void ExpectOneLookPerChange(const PropertyWrite (&cases)[N], int& refreshes) {
  for (const PropertyWrite& c : cases) {
    refreshes = 0;
    c.write();
    EXPECT_EQ(refreshes, 1) << c.what << " changed";
    c.write();
    EXPECT_EQ(refreshes, 1) << c.what << " written again unchanged";
  }
}

// Every property goes through the same path: a change tells the views once, a write of the
// value already there tells them nothing.
TEST(StateChanged, IsRaisedForEveryChangedPropertyAndNothingElse) {
  TApplication app;
  TForm form(app);
  TLabel label(&form, "Label");
  TUpDown spin(&form, "Spin");
  TMaskEdit edit(&form, "Edit");
  TMenuItem item(&form, "Item");
  int refreshes = 0;
  std::vector<Connection> watches;
  const auto count = [&] { ++refreshes; };
  for (Signal<>* signal :
       {&label.StateChanged, &spin.StateChanged, &edit.StateChanged, &item.StateChanged}) {
    watches.push_back(signal->Connect(count));
  }

  const PropertyWrite cases[] = {
      {"caption", [&] { label.SetCaption("a"); }},
      {"visibility", [&] { label.SetVisible(false); }},
      {"font",
       [&] {
         label.SetFont(TFont{"MS Gothic", 12, TFontStyle::Bold});
       }},
      {"bounds", [&] { label.SetBounds(1, 2, 3, 4); }},
      {"range", [&] { spin.SetMax(50); }},
      {"position", [&] { spin.SetPosition(7); }},
      {"held position", [&] { spin.SetPosition(99); }},  // held at 50: still a change
      {"text", [&] { edit.SetText("x"); }},
      {"typing limit", [&] { edit.SetMaxLength(3); }},
      {"menu check", [&] { item.SetChecked(true); }},
      {"menu hint", [&] { item.SetHint("h"); }},
  };
  ExpectOneLookPerChange(cases, refreshes);
  refreshes = 0;
  spin.SetPosition(500);  // held at 50, where it is already
  EXPECT_EQ(refreshes, 0);
}

// The form's own properties take the controls' path: one look for a change, none for a write
// of the same value; a new size raises OnResize once beside it.
TEST(StateChanged, TheFormsPropertiesTakeTheSamePath) {
  TApplication app;
  TForm form(app);
  TMaskEdit edit(&form, "Edit");
  int refreshes = 0;
  int resizes = 0;
  const Connection view = form.StateChanged.Connect([&] { ++refreshes; });
  const Connection resized = form.OnResize.Connect([&](TObject*) { ++resizes; });
  const PropertyWrite cases[] = {
      {"caption", [&] { form.SetCaption("a"); }},
      {"width", [&] { form.SetWidth(400); }},
      {"height", [&] { form.SetHeight(300); }},
      {"focus", [&] { edit.SetFocus(); }},
      {"shown", [&] { form.Show(); }},
  };
  ExpectOneLookPerChange(cases, refreshes);
  EXPECT_EQ(resizes, 2);
}

TEST(StateChanged, AViewThatGoesFirstIsNoLongerTold) {
  TApplication app;
  TForm form(app);
  TLabel label(&form, "Label");
  int refreshes = 0;
  {
    const Connection view = label.StateChanged.Connect([&] { ++refreshes; });
    label.SetCaption("a");
  }
  label.SetCaption("b");
  EXPECT_EQ(refreshes, 1);
}

// A test (or a second view) watches the event beside the handler, never instead of it.
TEST(Events, WatchersRunAfterTheHandlerAndLeaveItInPlace) {
  TApplication app;
  TForm form(app);
  TMaskEdit edit(&form, "Edit");
  std::vector<std::string> order;
  const Connection handler = edit.OnChange.Connect([&](TObject*) {
    order.push_back("handler " + edit.Text());
    if (edit.Text() == "a") edit.SetText("b");  // nested, like a field rule
  });
  {
    const Connection watcher =
        edit.OnChange.Connect([&](TObject*) { order.push_back("watcher " + edit.Text()); });
    edit.SetText("a");
  }
  edit.SetText("c");
  EXPECT_EQ(order, (std::vector<std::string>{"handler a", "handler b", "watcher b", "watcher b",
                                             "handler c"}));
}

}  // namespace

namespace {

TEST(Events, AControlThatGoesFirstLeavesItsWatchersConnectionHarmless) {
  TApplication app;
  TForm form(app);
  Connection view;
  {
    TLabel label(&form, "Label");
    view = label.StateChanged.Connect([] {});
    EXPECT_TRUE(view.Connected());
  }
  EXPECT_FALSE(view.Connected());
  view.Disconnect();  // and again when `view` ends
}

// A handler method is connected by name, takes the event's arguments as they are (a reference
// stays one) and is no longer called once its connection ends.
TEST(Events, AMemberFunctionConnectsLikeAnyObserver) {
  struct Window {
    std::vector<int> seen;
    void Closing(int code, TCloseAction& action) {
      seen.push_back(code);
      action = TCloseAction::None;
    }
  } window;
  Signal<int, TCloseAction&> closing;
  TCloseAction action = TCloseAction::Free;
  {
    const Connection handler = closing.Connect(&Window::Closing, &window);
    closing(1, action);
    EXPECT_EQ(action, TCloseAction::None);
  }
  action = TCloseAction::Free;
  closing(2, action);
  EXPECT_EQ(window.seen, std::vector<int>{1});
  EXPECT_EQ(action, TCloseAction::Free);
}

TEST(Events, AnObserverMayEndTheSignalItIsCalledFrom) {
  auto signal = std::make_unique<Signal<int>>();
  std::vector<int> seen;
  const Connection first = signal->Connect([&](int v) {
    seen.push_back(v);
    signal.reset();
  });
  const Connection second = signal->Connect([&](int v) { seen.push_back(v + 100); });
  (*signal)(1);
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_FALSE(first.Connected());
}

}  // namespace
