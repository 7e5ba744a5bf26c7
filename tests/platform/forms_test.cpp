#include "platform/forms.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Form, ControlsRegisterInDeclarationOrderAndAreFoundByName) {
  struct Form : TForm {
    TLabel First{this, "First"};
    TMaskEdit Second{this, "Second"};
    TMenuItem Item{this, "Item"};
    TOpenDialog Dialog{this, "Dialog"};
  } form;
  ASSERT_EQ(form.Controls().size(), 2u);
  EXPECT_EQ(form.Controls()[0], &form.First);
  EXPECT_EQ(form.FindControl("Second"), &form.Second);
  EXPECT_EQ(form.FindControl("Nothing"), nullptr);
  EXPECT_EQ(form.FindMenuItem("Item"), &form.Item);
  ASSERT_EQ(form.Dialogs().size(), 1u);
}

TEST(Form, ResizeEventRunsOnlyWhenTheSizeChanges) {
  TForm form;
  std::vector<std::pair<int, int>> sizes;
  form.OnResize = [&](TObject*) { sizes.emplace_back(form.Width(), form.Height()); };
  form.SetWidth(400);
  form.SetHeight(400);
  form.SetWidth(400);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{400, 0}, {400, 400}}));
}

TEST(Form, AResizeHandlerThatPutsTheSizeBackSettles) {
  TForm form;
  form.SetWidth(400);
  form.SetHeight(400);
  int runs = 0;
  form.OnResize = [&](TObject*) {
    ++runs;
    form.SetWidth(400);
    form.SetHeight(400);
  };
  form.UserResized(300, 350);
  EXPECT_EQ(form.Width(), 400);
  EXPECT_EQ(form.Height(), 400);
  EXPECT_LE(runs, 3);
}

TEST(Form, CloseRunsTheCloseEventAndCanBeRefused) {
  TForm form;
  int closes = 0;
  bool refuse = true;
  form.OnClose = [&](TObject*, TCloseAction& action) {
    ++closes;
    if (refuse) action = TCloseAction::None;
  };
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
  TForm form;
  TMaskEdit edit(&form, "Edit");
  TUpDown spin(&form, "Spin");
  edit.SetFocus();
  EXPECT_TRUE(edit.Focused());
  spin.SetFocus();
  EXPECT_TRUE(edit.Focused());
  form.UserFocused(&spin);
  EXPECT_EQ(form.ActiveControl(), &edit);
}

}  // namespace
