#include "widgets/forms.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "widgets/application.h"
#include "support/fake_dialogs.h"

namespace {

TEST(Form, ControlsRegisterInDeclarationOrderAndAreFoundByName) {
  TApplication app;
  struct Form : TForm {
    using TForm::TForm;
    TLabel First{this, "First"};
    TMaskEdit Second{this, "Second"};
    TMenuItem Item{this, "Item"};
    TOpenDialog Dialog{this, "Dialog"};
  } form{app};
  ASSERT_EQ(form.Controls().size(), 2u);
  EXPECT_EQ(form.Controls()[0], &form.First);
  EXPECT_EQ(form.FindControl("Second"), &form.Second);
  EXPECT_EQ(form.FindControl("Nothing"), nullptr);
  EXPECT_EQ(form.FindMenuItem("Item"), &form.Item);
  ASSERT_EQ(form.Dialogs().size(), 1u);
}

TEST(Form, ResizeEventRunsOnlyWhenTheSizeChanges) {
  TApplication app;
  TForm form(app);
  std::vector<std::pair<int, int>> sizes;
  const Connection handler =
      form.OnResize.Connect([&](TObject*) { sizes.emplace_back(form.Width(), form.Height()); });
  form.SetWidth(400);
  form.SetHeight(400);
  form.SetWidth(400);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{400, 0}, {400, 400}}));
}

TEST(Form, AResizeHandlerThatPutsTheSizeBackSettles) {
  TApplication app;
  TForm form(app);
  form.SetWidth(400);
  form.SetHeight(400);
  int runs = 0;
  const Connection handler = form.OnResize.Connect([&](TObject*) {
    ++runs;
    form.SetWidth(400);
    form.SetHeight(400);
  });
  form.UserResized(300, 350);
  EXPECT_EQ(form.Width(), 400);
  EXPECT_EQ(form.Height(), 400);
  EXPECT_LE(runs, 3);
}

TEST(Form, CloseRunsTheCloseEventAndCanBeRefused) {
  TApplication app;
  TForm form(app);
  int closes = 0;
  bool refuse = true;
  const Connection handler = form.OnClose.Connect([&](TObject*, TCloseAction& action) {
    ++closes;
    if (refuse) action = TCloseAction::None;
  });
  form.Show();
  form.Close();
  EXPECT_FALSE(form.Closed());
  refuse = false;
  form.Close();
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(form.Visible());
  form.Close();
  EXPECT_EQ(closes, 2) << "a closed window closes once";
}

TEST(Form, FocusGoesOnlyToControlsThatTakeIt) {
  TApplication app;
  TForm form(app);
  TMaskEdit edit(&form, "Edit");
  TUpDown spin(&form, "Spin");
  edit.SetFocus();
  EXPECT_TRUE(edit.Focused());
  spin.SetFocus();
  EXPECT_TRUE(edit.Focused());
  form.UserFocused(&spin);
  EXPECT_EQ(form.ActiveControl(), &edit);
}

TEST(Form, TabVisitsTheEditBoxesByTabOrderAndEqualOnesAsTheyStand) {
  TApplication app;
  TForm form(app);
  TMaskEdit c(&form, "C"), a(&form, "A"), label(&form, "B1"), b(&form, "B2");
  TLabel notAStop(&form, "Label");
  c.SetTabOrder(2);
  a.SetTabOrder(0);
  label.SetTabOrder(1);
  b.SetTabOrder(1);
  EXPECT_EQ(form.TabStops(), (std::vector<TMaskEdit*>{&a, &label, &b, &c}));
}

TEST(Form, AHighlightedMenuEntryLendsItsHintToTheApplicationUntilTheMenuCloses) {
  TApplication app;
  TForm form(app);
  TMenuItem open(&form, "Open");
  open.SetHint("open a save");
  form.UserHighlighted(&open);
  EXPECT_EQ(app.Hint(), "open a save");
  form.UserHighlighted(nullptr);
  EXPECT_EQ(app.Hint(), "");
}

TEST(Form, AUserCloseThatFailsIsShownAndLeavesTheWindowOpen) {
  TApplication app;
  RecordingMessageBoxes boxes;
  app.SetMessageBoxRunner(&boxes);
  TForm form(app);
  bool fail = true;
  const Connection handler = form.OnClose.Connect([&](TObject*, TCloseAction&) {
    if (fail) throw std::runtime_error("cannot close");
  });
  form.Show();
  form.UserClose();
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_FALSE(form.Closed());
  fail = false;
  form.UserClose();
  EXPECT_TRUE(form.Closed());
}

// Forms of separate application objects live side by side: each reports to its own.
TEST(Form, EachFormUsesTheApplicationItWasMadeWith) {
  TApplication first, second;
  first.SetTitle("first");
  second.SetTitle("second");
  TForm a(first), b(second);
  const auto record = [&](TForm& form) {
    form.Dispatch([&] { throw std::runtime_error(form.Application().Title()); });
  };
  RecordingMessageBoxes boxes;
  first.SetMessageBoxRunner(&boxes);
  second.SetMessageBoxRunner(&boxes);
  record(b);
  record(a);
  std::vector<AnsiString> titles;
  for (const ShownBox& box : boxes.shown) titles.push_back(box.caption);
  EXPECT_EQ(titles, (std::vector<AnsiString>{"second", "first"}));
}

}  // namespace
