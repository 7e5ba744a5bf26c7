#include "platform/application.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/dialogs.h"

namespace {

struct Boxes : MessageBoxRunner {
  int Show(const AnsiString& text, const AnsiString& caption, unsigned flags) override {
    texts.push_back(text);
    captions.push_back(caption);
    flagsSeen.push_back(flags);
    return kIdOk;
  }
  std::vector<AnsiString> texts, captions;
  std::vector<unsigned> flagsSeen;
};

TEST(Application, HintEventIsRaisedWheneverTheHintTextChanges) {
  TApplication app;
  std::vector<AnsiString> seen;
  app.OnHint = [&](TObject*) { seen.push_back(app.Hint()); };
  app.SetHint("open");
  app.SetHint("open");
  app.SetHint("");
  EXPECT_EQ(seen, (std::vector<AnsiString>{"open", ""}));
}

TEST(Application, ExceptionDisplayAppendsAFullStopAndUsesTheTitleAndStopIcon) {
  TApplication app;
  Boxes boxes;
  app.SetMessageBoxRunner(&boxes);
  app.SetTitle("Tolvane");
  app.Dispatch([] { throw std::runtime_error("Out of memory"); });
  app.Dispatch([] { throw std::runtime_error("Ends with a stop."); });
  EXPECT_EQ(boxes.texts, (std::vector<AnsiString>{"Out of memory.", "Ends with a stop.."}));
  EXPECT_EQ(boxes.captions[0], "Tolvane");
  EXPECT_EQ(boxes.flagsSeen[0], kMbIconStop);
}

TEST(Application, OtherExceptionsAreNotCaught) {
  TApplication app;
  EXPECT_THROW(app.Dispatch([] { throw 42; }), int);
}

TEST(Application, MessageBoxPassesTextTitleAndFlags) {
  TApplication app;
  Boxes boxes;
  app.SetMessageBoxRunner(&boxes);
  EXPECT_EQ(app.MessageBox("text", "title", kMbIconExclamation), kIdOk);
  EXPECT_EQ(boxes.flagsSeen, std::vector<unsigned>{0x30});
}

struct Script : FileDialogRunner {
  std::optional<AnsiString> Run(const FileDialogRequest& request) override {
    seen = request;
    return answer;
  }
  std::optional<AnsiString> answer;
  FileDialogRequest seen;
};

TEST(FileDialog, ExecuteAsksTheRunnerAndTakesTheChosenPath) {
  Script script;
  TFileDialog::SetRunner(&script);
  TSaveDialog dialog(nullptr, "SaveDialog");
  dialog.SetFilter("data|Flag0?");
  dialog.SetInitialDir("/saves/");
  dialog.SetFileName("Flag01");

  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "Flag01") << "a cancelled dialog keeps its name";
  EXPECT_EQ(script.seen.kind, FileDialogKind::Save);
  EXPECT_EQ(script.seen.filter, "data|Flag0?");
  EXPECT_EQ(script.seen.initialDir, "/saves/");
  EXPECT_EQ(script.seen.fileName, "Flag01");

  script.answer = "/saves/Flag02";
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "/saves/Flag02");
  TFileDialog::SetRunner(nullptr);
}

}  // namespace
