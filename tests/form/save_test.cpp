#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/cp932.h"
#include "save_helpers.h"
#include "support.h"

namespace {

using SaveTest = FormTest;

TEST_F(SaveTest, SavingAnInRangeSaveOverItselfChangesOnlyTheWeekdayHighByte) {
  struct Case {
    const char* what;
    std::string_view nameField;  // bytes from 8160
    uint16_t date;
    uint8_t weekday, afterWeekday;
    std::vector<size_t> changed;
  };
  const Case cases[] = {
      {"short name", std::string_view("Rin\0", 4), 1505, 3, 0x07, {4237}},
      {"16-byte name", "ABCDEFGHIJKLMNOPQ", 415, 3, 0x07, {4237, 8176}},
      {"16-byte double-byte name",
       "\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C",
       1301,
       2,
       0x00,
       {8176}},
      {"empty name", std::string_view("\0", 1), 1228, 6, 0x01, {4237}},
      {"negative weekday", std::string_view("Rin\0", 4), 1415, 0xFF, 0xFF, {}},
      {"January", std::string_view("Rin\0", 4), 1331, 0, 0x00, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveBuilder save = InRangeSave();
    save.Text(8160, c.nameField)
        .Word(4242, c.date)
        .Byte(4236, c.weekday)
        .Byte(4237, c.afterWeekday);
    const std::string path = Put("Flag01", save.Bytes());
    Open(path);
    SaveAs(path);
    EXPECT_TRUE(TakeBoxes().empty());
    const std::vector<uint8_t> saved = ReadBytes(path);
    EXPECT_EQ(Differences(saved, save.Bytes()), c.changed);
    EXPECT_EQ(saved.at(4237), c.weekday >= 0x80 ? 0xFF : 0x00);
    EXPECT_EQ(form->Image.Bytes(), saved);  // the image keeps what was written
  }
}

TEST_F(SaveTest, EveryFieldIsWrittenFromItsControl) {
  SaveBuilder save = InRangeSave();
  save.Word(4704, 0x1234);  // heroine 13 with a high byte: shows 255
  save.Text(8160, std::string_view("Rin\0Old", 7));
  const std::string path = Put("Flag01", save.Bytes());
  Open(path);
  form->HeroineFields[0].Edit.UserSetText("77");
  form->HeroineFields[12].Edit.UserSetText("9");
  form->Month.Edit.UserSetText("2");
  form->Day.Edit.UserSetText("14");
  form->Hour.Edit.UserSetText("7");
  form->Minute.Edit.UserSetText("5");
  form->Money.Edit.UserSetText("250");
  form->NameEdit.UserSetText("Al");
  SaveAs(path);

  EXPECT_TRUE(TakeBoxes().empty());
  const std::vector<uint8_t> saved = ReadBytes(path);
  EXPECT_EQ(saved.at(4680), 77);
  EXPECT_EQ(saved.at(4704), 9);
  EXPECT_EQ(saved.at(4705), 0x12);  // the high byte stays as read
  EXPECT_EQ(WordAt(saved, 4242), 1414);
  EXPECT_EQ(WordAt(saved, 4236), 5);  // February 14 falls on a Friday
  EXPECT_EQ(WordAt(saved, 4266), 705);
  EXPECT_EQ(WordAt(saved, 4252), 2);
  EXPECT_EQ(std::string(saved.begin() + 8160, saved.begin() + 8167), std::string("Al\0\0Old", 7));
  EXPECT_EQ(Differences(saved, save.Bytes()),
            (std::vector<size_t>{4236, 4237, 4242, 4252, 4253, 4266, 4267, 4680, 4704, 8160, 8161,
                                 8162}));
}

TEST_F(SaveTest, DateIsStoredWithJanuaryToMarchAfterDecember) {
  struct Case {
    const char* month;
    const char* day;
    uint16_t word;
  };
  const Case cases[] = {{"2", "14", 1414},  {"4", "1", 401},  {"3", "31", 1531},
                        {"12", "31", 1231}, {"1", "1", 1301}, {"9", "30", 930}};
  const std::string path = Put("Flag01", InRangeSave().Bytes());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Open(path);
    form->Month.Edit.UserSetText(c.month);
    form->Day.Edit.UserSetText(c.day);
    SaveAs(path);
    EXPECT_EQ(WordAt(ReadBytes(path), 4242), c.word);
  }
}

TEST_F(SaveTest, NameIsStoredAsItsBytesWithANul) {
  struct Case {
    const char* what;
    AnsiString text;
    std::string field;  // 8160..8176 afterwards, over "Rin\0" and a pattern tail
  };
  const std::string tail(reinterpret_cast<const char*>(InRangeSave().Bytes().data()) + 8164, 13);
  const Case cases[] = {
      {"empty", "", std::string("\0in\0", 4) + tail},
      {"16 bytes", "ABCDEFGHIJKLMNOP", std::string("ABCDEFGHIJKLMNOP\0", 17)},
      {"longer, written by the program", "ABCDEFGHIJKLMNOPQRST",
       std::string("ABCDEFGHIJKLMNOP\0", 17)},
      // A double-byte character across the 16th byte is left out whole.
      {"double-byte across the limit", "ABCDEFGHIJKLMNO" + Sjis("表"),
       std::string("ABCDEFGHIJKLMNO\0", 16) + tail.back()},
      {"double-byte", Sjis("鈴木"), Sjis("鈴木") + std::string("\0", 1) + tail.substr(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Put("Flag01", InRangeSave().Bytes());
    Open(path);
    form->NameEdit.SetText(c.text);
    SaveAs(path);
    const std::vector<uint8_t> saved = ReadBytes(path);
    EXPECT_EQ(std::string(saved.begin() + 8160, saved.begin() + 8177), c.field.substr(0, 17));
  }
}

TEST_F(SaveTest, DialogOffersTheOpenedFileInItsFolder) {
  form->SaveFolder = "/elsewhere/";
  const std::string path = Put("Flag01", InRangeSave().Bytes());
  Open(path);
  SaveAs(path);
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[1].kind, FileDialogKind::Save);
  EXPECT_EQ(dialogs.requests[1].filter, Sjis("セーブデータ|Flag0?"));
  EXPECT_EQ(dialogs.requests[1].initialDir, temp.Path().string() + "/");
  EXPECT_EQ(dialogs.requests[1].fileName, "Flag01");
}

TEST_F(SaveTest, TheCategoryOnViewIsStoredFirst) {
  Open(Put("Flag01", InRangeSave().Bytes()));
  form->ItemRows[0].Edit.UserSetText("13");  // category 0, stored when left
  form->CategoryButtons[4].UserClick();
  form->ItemRows[0].Edit.UserSetText("9");
  form->ItemRows[1].Edit.UserSetText("10");
  form->ItemRows[2].Edit.UserSetText("11");
  const std::string target = Put("Flag02", InRangeSave().Bytes());
  SaveAs(target);

  const std::vector<uint8_t> saved = ReadBytes(target);
  EXPECT_EQ(saved.at(416), 13);
  EXPECT_EQ(saved.at(445), 9);
  EXPECT_EQ(saved.at(446), 10);
  EXPECT_EQ(saved.at(447), 11);
  EXPECT_EQ(Differences(saved, InRangeSave().Bytes()),
            (std::vector<size_t>{416, 445, 446, 447, 4237}));
  EXPECT_EQ(form->CurrentCategory, 4);
  EXPECT_TRUE(form->ItemRowsLive);
}

TEST_F(SaveTest, WritesOverTheWholeFileWithoutTruncating) {
  Open(Put("Flag01", InRangeSave().Bytes()));
  const std::vector<uint8_t> longer(9000, 0xAB);
  const std::string longerPath = Put("Flag02", longer);
  const std::string shorterPath = Put("Flag03", std::vector<uint8_t>(100, 0xCD));
  SaveAs(longerPath);
  SaveAs(shorterPath);
  EXPECT_TRUE(TakeBoxes().empty());

  const std::vector<uint8_t>& image = form->Image.Bytes();
  ASSERT_EQ(image.size(), 8192u);
  std::vector<uint8_t> expectedLonger = image;
  expectedLonger.insert(expectedLonger.end(), longer.begin() + 8192, longer.end());
  EXPECT_EQ(ReadBytes(longerPath), expectedLonger);
  EXPECT_EQ(ReadBytes(shorterPath), image);
}

TEST_F(SaveTest, SavingTwiceWritesTheSameBytes) {
  Open(Put("Flag01", InRangeSave().Bytes()));
  form->HeroineFields[4].Edit.UserSetText("99");
  form->CategoryButtons[5].UserClick();
  form->ItemRows[3].Edit.UserSetText("15");
  const std::string first = Put("Flag02", std::vector<uint8_t>(8192, 0x11));
  const std::string second = Put("Flag03", std::vector<uint8_t>(8192, 0x22));
  SaveAs(first);
  SaveAs(second);
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));
  EXPECT_EQ(ReadBytes(first), form->Image.Bytes());
}

TEST_F(SaveTest, FileThatCannotBeOpenedIsNotWrittenNorCreated) {
  const std::string opened = Put("Flag01", InRangeSave().Bytes());
  Open(opened);
  const std::string readOnly = Put("Flag02", std::vector<uint8_t>(8192, 0x11));
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
  form->HeroineFields[0].Edit.UserSetText("1");
  const WindowState before = StateOf(*form);

  for (const std::string& path : {temp.File("Flag09"), readOnly, temp.File("Flag?")}) {
    SCOPED_TRACE(path);
    SaveAs(path);
    ExpectOneBox("ファイルが開けません");
    EXPECT_EQ(StateOf(*form), before);
  }
  EXPECT_FALSE(std::filesystem::exists(temp.File("Flag09")));
  EXPECT_FALSE(std::filesystem::exists(temp.File("Flag?")));
  EXPECT_EQ(ReadBytes(readOnly), std::vector<uint8_t>(8192, 0x11));
}

TEST_F(SaveTest, FlagFileNameIsRefusedInAnyLetterCase) {
  std::filesystem::create_directory(temp.Path() / "game");
  Open(Put("Flag01", InRangeSave().Bytes()));
  form->ItemRows[0].Edit.UserSetText("15");
  for (const char* name : {"Flag08", "flag08", "FLAG08", "fLaG08"}) {
    SCOPED_TRACE(name);
    const std::string path = Put(std::string("game/") + name, std::vector<uint8_t>(50, 0x33));
    WindowState expected = StateOf(*form);
    SaveAs(path);
    ExpectOneBox("セーブファイルではありません");
    EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>(50, 0x33));
    expected.saveFolder = temp.File("game") + "/";
    expected.saveFileName = name;
    EXPECT_EQ(StateOf(*form), expected);  // the image did not even take the rows on view
    // The next Save As starts from the refused file.
    dialogs.Cancel();
    form->SaveAsCommand.UserClick();
    EXPECT_EQ(dialogs.requests.back().initialDir, temp.File("game") + "/");
    EXPECT_EQ(dialogs.requests.back().fileName, name);
  }
  // A name that only starts like it is an ordinary file.
  const std::string other = Put("game/Flag080", std::vector<uint8_t>(50, 0x33));
  SaveAs(other);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(ReadBytes(other).size(), 8192u);
}

// A device where a save is expected is never written to, nor replaced by a file.
TEST_F(SaveTest, ADeviceIsNoSaveToWriteOver) {
  Open(Put("Flag01", InRangeSave().Bytes()));
  form->HeroineFields[0].Edit.UserSetText("201");
  form->ItemRows[0].Edit.UserSetText("14");
  const WindowState before = StateOf(*form);

  SaveAs("/dev/full");
  ExpectOneBox("ファイルが開けません");
  EXPECT_EQ(StateOf(*form), before);
  EXPECT_TRUE(form->SaveAsCommand.Enabled());

  // Nothing was lost: the next save carries the edits.
  const std::string target = Put("Flag02", InRangeSave().Bytes());
  SaveAs(target);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(ReadBytes(target).at(4680), 201);
  EXPECT_EQ(ReadBytes(target).at(416), 14);
}

TEST_F(SaveTest, SavingLeavesTheWindowAsItWas) {
  const std::string opened = Put("Flag01", InRangeSave().Bytes());
  Open(opened);
  form->CategoryButtons[2].UserClick();
  const WindowState before = StateOf(*form);
  const std::string target = Put("Flag02", InRangeSave().Bytes());
  SaveAs(target);
  WindowState expected = before;
  expected.saveFileName = "Flag02";
  expected.image = ReadBytes(target);
  EXPECT_EQ(StateOf(*form), expected);
  EXPECT_EQ(form->Caption(), Sjis("Tolvane for Windows95 ｴﾃﾞｨﾀ ") + opened);
}

}  // namespace

namespace {

// File > Exit lets the save go only once the window has really closed: when closing fails,
// the save held is still there for Save As.
TEST_F(SaveTest, ExitThatFailsToCloseKeepsTheSaveUsable) {
  const std::string path = Put("Flag01", InRangeSave().Bytes());
  Open(path);
  form->HeroineFields[0].Edit.UserSetText("9");
  const Connection failing = form->OnClose.Connect(
      [](TObject*, TCloseAction&) { throw std::runtime_error("cannot close"); });
  form->ExitCommand.UserClick();
  ASSERT_EQ(TakeBoxes().size(), 1u);  // the exception display
  EXPECT_FALSE(form->Closed());
  EXPECT_TRUE(form->SaveAsCommand.Enabled());

  SaveAs(path);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(ReadBytes(path).at(4680), 9);
}

}  // namespace
