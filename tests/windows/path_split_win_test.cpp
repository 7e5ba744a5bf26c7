#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "program/save_helpers.h"
#include "program/support.h"
#include "savefile/path_split.h"

// On Windows the separator is the backslash, 0x5C, which is also the trail byte of many code page
// 932 characters (表 is 0x95 0x5C, ソ 0x83 0x5C): a path is cut only at a backslash that stands
// alone.

namespace {

TEST(SplitPathWindows, CutsAtTheLastBackslashOutsideDoubleByteCharacters) {
  struct Case {
    AnsiString path;
    std::optional<PathParts> parts;
  };
  const Case cases[] = {
      {"C:\\Games\\Tolvane\\Flag01", PathParts{"C:\\Games\\Tolvane\\", "Flag01"}},
      {"C:\\Flag01", PathParts{"C:\\", "Flag01"}},
      {"\\\\server\\share\\Flag01", PathParts{"\\\\server\\share\\", "Flag01"}},
      {"C:\\Games\\", PathParts{"C:\\", "Games\\"}},
      {"C:\\" + Sjis("表"), PathParts{"C:\\", Sjis("表")}},
      {"C:\\" + Sjis("ソフト表") + "\\Flag01",
       PathParts{"C:\\" + Sjis("ソフト表") + "\\", "Flag01"}},
      {"C:\\" + Sjis("セーブ") + "\\" + Sjis("表"),
       PathParts{"C:\\" + Sjis("セーブ") + "\\", Sjis("表")}},
      // A slash is no separator in what a dialog gives back there.
      {"saves/Flag01", std::nullopt},
      {"Flag01", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<PathParts> parts = SplitPath(c.path);
    ASSERT_EQ(parts.has_value(), c.parts.has_value());
    if (!parts) continue;
    EXPECT_EQ(parts->folder, c.parts->folder);
    EXPECT_EQ(parts->name, c.parts->name);
  }
}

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
