#include "widgets/application.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "widgets/dialogs.h"
#include "widgets/forms.h"
#include "support/fake_dialogs.h"

namespace {

TEST(Application, HintEventIsRaisedWheneverTheHintTextChanges) {
  TApplication app;
  std::vector<AnsiString> seen;
  const Connection watch = app.OnHint.Connect([&](TObject*) { seen.push_back(app.Hint()); });
  app.SetHint("open");
  app.SetHint("open");
  app.SetHint("");
  EXPECT_EQ(seen, (std::vector<AnsiString>{"open", ""}));
}

TEST(Application, ExceptionDisplayAppendsAFullStopAndUsesTheTitleAndStopIcon) {
  TApplication app;
  RecordingMessageBoxes boxes;
  app.SetMessageBoxRunner(&boxes);
  app.SetTitle("Tolvane");
  app.Dispatch([] { throw std::runtime_error("Out of memory"); });
  app.Dispatch([] { throw std::runtime_error("Ends with a stop."); });
  EXPECT_EQ(boxes.shown, (std::vector<ShownBox>{{"Out of memory.", "Tolvane", kMbIconStop},
                                                {"Ends with a stop..", "Tolvane", kMbIconStop}}));
}

TEST(Application, OtherExceptionsAreNotCaught) {
  TApplication app;
  EXPECT_THROW(app.Dispatch([] { throw 42; }), int);
}

TEST(Application, MessageBoxPassesTextTitleAndFlags) {
  TApplication app;
  RecordingMessageBoxes boxes;
  app.SetMessageBoxRunner(&boxes);
  EXPECT_EQ(app.MessageBox("text", "title", kMbIconExclamation), kIdOk);
  EXPECT_EQ(boxes.shown, (std::vector<ShownBox>{{"text", "title", 0x30}}));
}

TEST(FileDialog, ExecuteAsksTheRunnerAndTakesTheChosenPath) {
  ScriptedDialogs script;
  TApplication app;
  app.SetFileDialogRunner(&script);
  TForm form(app);
  TSaveDialog dialog(&form, "SaveDialog");
  dialog.SetFilter("data|Flag0?");
  dialog.SetInitialDir("/saves/");
  dialog.SetFileName("Flag01");

  script.Cancel();
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "Flag01") << "a cancelled dialog keeps its name";
  ASSERT_EQ(script.requests.size(), 1u);
  EXPECT_EQ(script.requests[0].kind, FileDialogKind::Save);
  EXPECT_EQ(script.requests[0].filter, "data|Flag0?");
  EXPECT_EQ(script.requests[0].initialDir, "/saves/");
  EXPECT_EQ(script.requests[0].fileName, "Flag01");

  script.Answer("/saves/Flag02");
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "/saves/Flag02");

  app.SetFileDialogRunner(nullptr);
  EXPECT_FALSE(dialog.Execute()) << "nobody to ask: cancelled";
}

}  // namespace
