#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "save_helpers.h"
#include "services/cp932.h"
#include "support.h"

namespace {

const AnsiString kCaptionPrefix = "Tolvane for Windows95 \xB4\xC3\xDE\xA8\xC0 ";  // ｴﾃﾞｨﾀ

class OpenTest : public FormTest {
 protected:
  // Opens an in-range save and types a heroine value, so that a later refusal has something
  // to lose.
  void HoldEditedSave() {
    Open(Put("Flag01", InRangeSave().Bytes()));
    form->HeroineFields[0].Edit.UserSetText("200");
    ASSERT_EQ(form->HeroineFields[0].Spin.Position(), 200);
    ASSERT_TRUE(TakeBoxes().empty());
  }

  // Every pair's spinner holds the value its box shows.
  void ExpectBoxesMatchSpinners() {
    const auto pairs = form->FieldPairs();
    for (size_t n = 0; n < pairs.size(); ++n) {
      const int scale = n == 17 ? 100 : 1;  // the money box shows hundreds
      EXPECT_EQ(std::atoi(pairs[n]->Edit.Text().c_str()), pairs[n]->Spin.Position() * scale)
          << "pair " << n + 1;
    }
  }
};

TEST_F(OpenTest, ShowsEveryFieldOfAnInRangeSave) {
  const std::vector<uint8_t> bytes = InRangeSave().Bytes();
  const std::string path = Put("Flag01", bytes);
  Open(path);

  EXPECT_TRUE(TakeBoxes().empty());
  for (size_t k = 0; k < 13; ++k) {
    EXPECT_EQ(form->HeroineFields[k].Edit.Text(), std::to_string(19 * k + 7));
    EXPECT_EQ(form->HeroineFields[k].Spin.Position(), static_cast<int>(19 * k + 7));
  }
  EXPECT_EQ(form->Month.Edit.Text(), "3");
  EXPECT_EQ(form->Month.Spin.Position(), 3);
  EXPECT_EQ(form->Day.Edit.Text(), "5");
  EXPECT_EQ(form->Day.Spin.Position(), 5);
  EXPECT_EQ(form->Hour.Edit.Text(), "13");
  EXPECT_EQ(form->Hour.Spin.Position(), 13);
  EXPECT_EQ(form->Minute.Edit.Text(), "45");
  EXPECT_EQ(form->Minute.Spin.Position(), 45);
  EXPECT_EQ(form->Money.Edit.Text(), "123400");
  EXPECT_EQ(form->Money.Spin.Position(), 1234);
  EXPECT_EQ(form->NameEdit.Text(), "Rin");
  EXPECT_EQ(form->WeekdayValue, 3);

  EXPECT_EQ(form->ActiveControl(), &form->Month.Edit);
  EXPECT_TRUE(form->SaveAsCommand.Enabled());
  EXPECT_TRUE(form->SaveLoaded);
  EXPECT_TRUE(form->ItemRowsLive);
  EXPECT_EQ(form->Image.Bytes(), bytes);
  EXPECT_EQ(form->Image.Size(), bytes.size());
  EXPECT_EQ(form->CurrentCategory, 0);
  EXPECT_TRUE(form->CategoryButtons[0].Down());
  EXPECT_EQ(form->ItemLabels[0].Caption(), Sjis("月夜の詩集"));
  EXPECT_EQ(form->ItemRows[4].Edit.Text(), "4");
  EXPECT_EQ(form->SaveFolder, temp.Path().string() + "/");
  EXPECT_EQ(form->SaveFileName, "Flag01");
  EXPECT_EQ(form->Caption(), kCaptionPrefix + path);
  EXPECT_EQ(kCaptionPrefix, Sjis("Tolvane for Windows95 ｴﾃﾞｨﾀ "));
}

// The command presets no name; the dialog itself still holds the save chosen last.
TEST_F(OpenTest, DialogOpensInSaveFolderAndOffersTheSaveChosenLast) {
  form->SaveFolder = "/games/save/";
  const std::string path = Put("Flag01", InRangeSave().Bytes());
  Open(path);
  Open(path);

  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[0].kind, FileDialogKind::Open);
  EXPECT_EQ(dialogs.requests[0].filter, Sjis("セーブデータ|Flag0?"));
  EXPECT_EQ(dialogs.requests[0].initialDir, "/games/save/");
  EXPECT_EQ(dialogs.requests[0].fileName, "");
  EXPECT_EQ(dialogs.requests[1].initialDir, temp.Path().string() + "/");
  EXPECT_EQ(dialogs.requests[1].fileName, path);
}

// The flag commands borrow the open dialog; afterwards File > Open shows its own filter and
// the save chosen last again, not "Flag08".
TEST_F(OpenTest, AfterTheFlagCommandsTheDialogOffersTheSaveAgain) {
  const std::string path = Put("Flag01", InRangeSave().Bytes());
  Open(path);
  dialogs.Cancel();
  form->EnableAllCommand.UserClick();
  dialogs.Cancel();
  form->OpenCommand.UserClick();

  ASSERT_EQ(dialogs.requests.size(), 3u);
  EXPECT_EQ(dialogs.requests[1].fileName, "Flag08");
  EXPECT_EQ(dialogs.requests[2].filter, Sjis("セーブデータ|Flag0?"));
  EXPECT_EQ(dialogs.requests[2].fileName, path);
}

TEST_F(OpenTest, CancellingChangesNothing) {
  form->SaveFolder = "/games/save/";
  WindowState before = StateOf(*form);
  dialogs.Cancel();
  form->OpenCommand.UserClick();
  EXPECT_EQ(StateOf(*form), before);

  HoldEditedSave();
  before = StateOf(*form);
  dialogs.Cancel();
  form->OpenCommand.UserClick();
  EXPECT_EQ(StateOf(*form), before);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(OpenTest, DateWeekdayAndNameMapping) {
  struct Case {
    uint16_t date;
    int month, day;
    uint8_t weekdayByte;
    int weekday;
    std::string_view nameField;  // bytes from 8160
    std::string name;
  };
  const std::string sixteen = "ABCDEFGHIJKLMNOP";
  const Case cases[] = {
      {1505, 3, 5, 0xFF, -1, std::string_view("Rin\0Old", 7), "Rin"},
      {415, 4, 15, 0x80, -128, std::string_view("\0Tail", 5), ""},
      {1301, 1, 1, 0x7F, 127, "ABCDEFGHIJKLMNOPQ", sixteen},  // no NUL inside the field
      {1228, 12, 28, 6, 6, std::string_view("\x97\xE9\x96\xD8\0", 5), "\x97\xE9\x96\xD8"},
      {1428, 2, 28, 0, 0, std::string_view("A\0", 2), "A"},
  };
  for (const Case& c : cases) {
    SaveBuilder save = InRangeSave();
    save.Word(4242, c.date).Byte(4236, c.weekdayByte).Text(8160, c.nameField);
    Open(Put("Flag02", save.Bytes()));
    SCOPED_TRACE(c.date);
    EXPECT_EQ(form->Month.Edit.Text(), std::to_string(c.month));
    EXPECT_EQ(form->Month.Spin.Position(), c.month);
    EXPECT_EQ(form->Day.Edit.Text(), std::to_string(c.day));
    EXPECT_EQ(form->Day.Spin.Position(), c.day);
    EXPECT_EQ(form->WeekdayValue, c.weekday);
    EXPECT_EQ(form->NameEdit.Text(), c.name);
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

// Whatever a damaged save holds, the spinner ends on the value its box shows, since the
// spinner is what gets saved.
TEST_F(OpenTest, DamagedValuesLeaveTheSpinnerOnTheValueShown) {
  struct Case {
    const char* what;
    size_t offset;
    uint16_t word;
    int pair;  // 1-based
    std::string text;
    int position;
  };
  const Case cases[] = {
      {"heroine 0x8000", 4680, 0x8000, 1, "255", 255},
      {"heroine 0xFFFF", 4704, 0xFFFF, 13, "255", 255},
      {"heroine 256", 4690, 256, 6, "255", 255},
      {"money 0x8000", 4252, 0x8000, 18, "999900", 9999},
      {"money 0xFFFF", 4252, 0xFFFF, 18, "999900", 9999},
      {"money 10000", 4252, 10000, 18, "999900", 9999},
      {"month 18 after 12 off", 4242, 3010, 14, "12", 12},
      {"month 0", 4242, 10, 14, "1", 1},
      {"April 31", 4242, 431, 15, "30", 30},
      {"February 31", 4242, 1431, 15, "28", 28},
      {"day 0", 4242, 400, 15, "1", 1},
      {"day 99", 4242, 1299, 15, "31", 31},
      {"hour 24", 4266, 2400, 16, "23", 23},
      {"hour 655", 4266, 0xFFFF, 16, "23", 23},
      {"minute 99", 4266, 1299, 17, "55", 55},
      {"minute 56", 4266, 1256, 17, "55", 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(Put("Flag03", InRangeSave().Word(c.offset, c.word).Bytes()));
    EXPECT_EQ(form->FieldPairs()[static_cast<size_t>(c.pair - 1)]->Edit.Text(), c.text);
    EXPECT_EQ(form->FieldPairs()[static_cast<size_t>(c.pair - 1)]->Spin.Position(), c.position);
    ExpectBoxesMatchSpinners();
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(OpenTest, FileTooShortForTheFieldsIsRefusedAndTheSaveHeldStays) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const std::string marker("flagini.mes", 11);
  const Case cases[] = {
      {"empty", {}},
      {"5 bytes", {1, 2, 3, 4, 5}},
      {"the marker without its NUL", std::vector<uint8_t>(marker.begin(), marker.end())},
      {"8176 bytes", InRangeSave(8176).Bytes()},
  };
  HoldEditedSave();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowState before = StateOf(*form);
    Open(Put("Flag04", c.bytes));
    ExpectOneBox("データの入ったセーブファイルではありません");
    EXPECT_EQ(StateOf(*form), before);
  }

  // Still held and saveable: the typed value reaches the file.
  const std::string target = Put("Flag05", InRangeSave().Bytes());
  SaveAs(target);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(ReadBytes(target).at(4680), 200);
}

TEST_F(OpenTest, FileTooShortBeforeAnyOpenChangesNothing) {
  const WindowState before = StateOf(*form);
  Open(Put("Flag04", {1, 2, 3, 4, 5}));
  ExpectOneBox("データの入ったセーブファイルではありません");
  EXPECT_EQ(StateOf(*form), before);
}

TEST_F(OpenTest, SmallestFileHoldingEveryFieldIsASave) {
  Open(Put("Flag06", InRangeSave(8177).Bytes()));
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_TRUE(form->SaveAsCommand.Enabled());
  EXPECT_EQ(form->Image.Size(), 8177u);
}

TEST_F(OpenTest, FileThatCannotBeOpenedChangesNothing) {
  std::filesystem::create_directory(temp.Path() / "folder");
  const std::string readOnly = Put("Flag07", InRangeSave().Bytes());
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
  // The dialog hands back '?' for a character code page 932 lacks; a file that really is
  // named so must not be opened in its place.
  Put("Flag\xF0\x9F\x98\x80", InRangeSave().Bytes());
  Put("Flag?", InRangeSave().Bytes());
  const std::string cases[] = {temp.File("missing"), readOnly, temp.File("folder"),
                               temp.File("Flag?")};

  HoldEditedSave();
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    const WindowState before = StateOf(*form);
    Open(path);
    ExpectOneBox("ファイルが開けません");
    EXPECT_EQ(StateOf(*form), before);
  }
}

TEST_F(OpenTest, FlagFileIsRefusedAndReleasesTheSaveHeld) {
  const std::string marker("flagini.mes\0", 12);
  const std::vector<std::vector<uint8_t>> flagFiles = {
      std::vector<uint8_t>(marker.begin(), marker.end()),
      InRangeSave().Text(0, marker).Bytes(),
  };
  std::filesystem::create_directory(temp.Path() / "game");
  for (const std::vector<uint8_t>& flagFile : flagFiles) {
    SCOPED_TRACE(flagFile.size());
    HoldEditedSave();
    form->CategoryButtons[3].UserClick();
    form->ItemRows[0].Edit.UserSetText("9");
    const WindowState before = StateOf(*form);

    const std::string flagPath = Put("game/Flag08", flagFile);
    Open(flagPath);
    ExpectOneBox("データの入ったセーブファイルではありません");
    WindowState expected = before;
    expected.saveAsEnabled = false;
    expected.image.clear();
    expected.imageSize = 0;
    expected.saveLoaded = false;
    expected.itemRowsLive = false;
    expected.saveFolder = temp.File("game") + "/";
    expected.saveFileName = "Flag08";
    EXPECT_EQ(StateOf(*form), expected);

    // The category buttons no longer reach an image; the rows keep what they show.
    form->CategoryButtons[1].UserClick();
    expected.buttonsDown = {false, true, false, false, false, false, false};
    EXPECT_EQ(StateOf(*form), expected);
    EXPECT_TRUE(form->Image.Empty());

    // Save As is off; a fresh open starts over.
    const size_t asked = dialogs.requests.size();
    form->SaveAsCommand.UserClick();
    EXPECT_EQ(dialogs.requests.size(), asked);
    Open(Put("Flag01", InRangeSave().Bytes()));
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_TRUE(form->SaveAsCommand.Enabled());
    EXPECT_TRUE(form->SaveLoaded);
    EXPECT_EQ(form->CurrentCategory, 0);
    EXPECT_EQ(form->ItemRows[0].Edit.Text(), "0");
  }
}

TEST_F(OpenTest, FlagFileBeforeAnyOpenLeavesTheWindowAlone) {
  const std::string marker("flagini.mes\0", 12);
  const WindowState before = StateOf(*form);
  Open(Put("Flag08", std::vector<uint8_t>(marker.begin(), marker.end())));
  ExpectOneBox("データの入ったセーブファイルではありません");
  WindowState expected = before;
  expected.saveFolder = temp.Path().string() + "/";
  expected.saveFileName = "Flag08";
  EXPECT_EQ(StateOf(*form), expected);
}

TEST_F(OpenTest, MarkerFollowedByOtherThanNulIsASave) {
  Open(Put("Flag01", InRangeSave().Text(0, "flagini.mesX").Bytes()));
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_TRUE(form->SaveAsCommand.Enabled());
}

}  // namespace

namespace {

// Each window belongs to its own application object: two of them in one process open, show
// and report independently (the command line and the tests make several).
TEST_F(OpenTest, TwoWindowsInOneProcessKeepToThemselves) {
  TApplication otherApp(PlacesUnder(temp.Path() / "other"));
  ScriptedDialogs otherDialogs;
  RecordingMessageBoxes otherBoxes;
  otherApp.SetFileDialogRunner(&otherDialogs);
  otherApp.SetMessageBoxRunner(&otherBoxes);
  EditorForm other(otherApp);

  Open(Put("Flag01", InRangeSave().Bytes()));
  otherDialogs.Answer(Put("Flag02", std::vector<uint8_t>(10)));  // too short to be a save
  other.OpenCommand.UserClick();

  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(otherBoxes.shown.size(), 1u);
  EXPECT_TRUE(form->SaveAsCommand.Enabled());
  EXPECT_FALSE(other.SaveAsCommand.Enabled());
  EXPECT_EQ(form->Month.Edit.Text(), "3");
  EXPECT_EQ(other.Month.Edit.Text(), "");
  EXPECT_TRUE(dialogs.requests.size() == 1 && otherDialogs.requests.size() == 1);
}

// The status bar follows the application's hint only while the window lives: a hint raised
// after it has gone reaches nothing (the sanitizer build catches a stale handler).
TEST_F(OpenTest, TheHintWatchEndsWithTheWindow) {
  app.SetHint("a");
  EXPECT_EQ(form->StatusBar.SimpleText(), "a");
  form.reset();
  EXPECT_FALSE(app.OnHint.HasObservers());
  app.SetHint("b");
  CreateForm();
  app.SetHint("c");
  EXPECT_EQ(form->StatusBar.SimpleText(), "c");
}

}  // namespace
