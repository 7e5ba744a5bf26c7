#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "services/windows/console.h"
#include "services/cp932.h"
#include "services/paths.h"
#include "support/temp_dir.h"

// A path named on the Windows command line, as the file dialog would give it back.

namespace {

// Runs with `folder` as the current folder, then goes back.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) {
    wchar_t old[MAX_PATH * 4] = {};
    GetCurrentDirectoryW(MAX_PATH * 4, old);
    old_ = old;
    EXPECT_TRUE(SetCurrentDirectoryW(Utf8Path(folder).c_str()));
  }
  ~InFolder() { SetCurrentDirectoryW(old_.c_str()); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::wstring old_;
};

TEST(PathsWindows, ArgumentsBecomeFullPathsInCodePage932) {
  TempDir dir;
  const InFolder here(PathUtf8(dir.Path()));
  const AnsiString folder = PathToCp932(PathUtf8(dir.Path()));
  struct Case {
    std::string argument;  // UTF-8
    AnsiString expected;
  };
  const Case cases[] = {
      {"Flag01", folder + "\\Flag01"},
      {"saves/Flag01", folder + "\\saves\\Flag01"},
      {".\\saves\\..\\Flag01", folder + "\\Flag01"},
      {"C:\\Games\\Tolvane\\Flag01", "C:\\Games\\Tolvane\\Flag01"},
      {"セーブ\\表", folder + "\\" + Sjis("セーブ") + "\\" + Sjis("表")},
      // Held only as U+FF5E, or not at all: refused by the file service, never a look-alike.
      {"w\u301Cd\\Flag01", folder + "\\w?d\\Flag01"},
      {"\U0001F600", folder + "\\?"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DialogPath(c.argument), c.expected) << c.argument;
}

TEST(PathsWindows, ArgumentsArriveInUtf8) {
  const wchar_t* argv[] = {L"tolvane95-save.exe", L"show", L"C:\\セーブ\\Flag01", L"\xD800x",
                           L"\U0001F600"};
  EXPECT_EQ(Utf8Arguments(5, argv), (std::vector<std::string>{"show", "C:\\セーブ\\Flag01",
                                                              "\xEF\xBF\xBDx", "\U0001F600"}));
  EXPECT_TRUE(Utf8Arguments(1, argv).empty());
}

}  // namespace
