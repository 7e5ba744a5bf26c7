#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/cp932.h"
#include "services/wine.h"

namespace {

// On Windows the game's registry entry is already this machine's folder: only its trailing
// separators go, as the Linux form of a folder has none.
TEST(WinePathWindows, TheGamesFolderIsTakenAsItIs) {
  struct Case {
    AnsiString windows;
    std::optional<AnsiString> native;
  };
  const Case cases[] = {
      {"C:\\Games\\Tolvane", "C:\\Games\\Tolvane"},
      {"C:\\Games\\Tolvane\\", "C:\\Games\\Tolvane"},
      {"C:\\Games\\Tolvane\\\\", "C:\\Games\\Tolvane"},
      {"C:\\", "C:\\"},  // "C:" alone would name the drive's current folder
      {"D:\\\\", "D:\\"},
      {Sjis("C:\\ゲーム\\表"), Sjis("C:\\ゲーム\\表")},  // 表 ends in 0x5C: no separator
      {"\\\\server\\games\\", "\\\\server\\games"},
      {"", std::nullopt},
      {"\\\\", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WinePathToNative(c.windows, ""), c.native) << c.windows;
}

}  // namespace
