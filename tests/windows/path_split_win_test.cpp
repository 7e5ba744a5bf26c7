#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/cp932.h"
#include "form/save_helpers.h"
#include "form/support.h"
#include "savefile/path_split.h"

// On Windows the separator is the backslash, which is also the trail byte of many code page 932
// characters: a save whose folder and name end in that byte opens and saves where it is.

namespace {

class OpenedPathWindows : public FormTest {};

// A folder and a name ending in the byte 0x5C: opened, split and saved back where they are.
TEST_F(OpenedPathWindows, ADoubleByteFolderAndNameEndingInTheBackslashByte) {
  std::filesystem::create_directory(temp.Path() / u8"ソフト表");
  const std::vector<uint8_t> bytes = InRangeSave().Bytes();
  WriteBytes(temp.File("ソフト表\\表"), bytes);
  const AnsiString folder = PathToCp932(temp.File("ソフト表")) + "\\";
  const AnsiString path = folder + Sjis("表");

  Open(path);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(form->SaveFolder, folder);
  EXPECT_EQ(form->SaveFileName, Sjis("表"));
  EXPECT_EQ(form->Caption(), Sjis("Tolvane for Windows95 ｴﾃﾞｨﾀ ") + path);

  form->HeroineFields[0].Edit.UserSetText("201");
  SaveAs(path);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(ReadBytes(temp.File("ソフト表\\表")).at(4680), 201);  // the first heroine
  dialogs.Cancel();
  form->SaveAsCommand.UserClick();
  EXPECT_EQ(dialogs.requests.back().initialDir, folder);
  EXPECT_EQ(dialogs.requests.back().fileName, Sjis("表"));
}

}  // namespace
