#include "savefile/path_split.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "services/cp932.h"
#include "save_helpers.h"
#include "support.h"

namespace {

TEST(SplitPathTest, CutsAtTheLastSeparatorOutsideDoubleByteCharacters) {
  struct Case {
    AnsiString path;
    std::optional<PathParts> parts;
  };
#ifdef _WIN32
  // The separator is the backslash, 0x5C, which is also the trail byte of many code page 932
  // characters (表 is 0x95 0x5C, ソ 0x83 0x5C): a path is cut only at one that stands alone.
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
#else
  const Case cases[] = {
      {"/games/save/Flag01", PathParts{"/games/save/", "Flag01"}},
      {"/Flag01", PathParts{"/", "Flag01"}},
      {"a/b", PathParts{"a/", "b"}},
      // The last byte is never the cut: a trailing separator belongs to the name.
      {"/games/save/", PathParts{"/games/", "save/"}},
      {"a//", PathParts{"a/", "/"}},
      {"/", std::nullopt},
      {"a/", std::nullopt},
      {"", std::nullopt},
      {"Flag01", std::nullopt},
      // A backslash is no separator here, not even as the trail byte of 表 (0x95 0x5C).
      {"C:\\GAMES\\Flag01", std::nullopt},
      {"/saves/" + Sjis("表示") + "01", PathParts{"/saves/", Sjis("表示") + "01"}},
      {"/" + Sjis("セーブ") + "/" + Sjis("表"), PathParts{"/" + Sjis("セーブ") + "/", Sjis("表")}},
      // A lead byte followed by the separator byte is taken as one character and not cut.
      {"/dir/\x81/x", PathParts{"/dir/", "\x81/x"}},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<PathParts> parts = SplitPath(c.path);
    ASSERT_EQ(parts.has_value(), c.parts.has_value());
    if (!parts) continue;
    EXPECT_EQ(parts->folder, c.parts->folder);
    EXPECT_EQ(parts->name, c.parts->name);
  }
}

class OpenedPathTest : public FormTest {};

TEST_F(OpenedPathTest, OpeningADoubleByteNameSplitsItAndNamesItInTheCaption) {
  std::filesystem::create_directory(temp.Path() / "セーブ");
  WriteBytes(temp.File("セーブ/表01"), InRangeSave().Bytes());
  const AnsiString folder = temp.Path().string() + "/" + Sjis("セーブ") + "/";
  const AnsiString path = folder + Sjis("表01");

  Open(path);

  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(form->SaveFolder, folder);
  EXPECT_EQ(form->SaveFileName, Sjis("表01"));
  EXPECT_EQ(form->Caption(), Sjis("Tolvane for Windows95 ｴﾃﾞｨﾀ ") + path);
}

}  // namespace
