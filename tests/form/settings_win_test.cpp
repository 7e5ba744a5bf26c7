#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "form/editor_form.h"
#include "widgets/application.h"
#include "services/cp932.h"

// On Windows the window's settings live in the registry itself, under the editor's own key of
// HKEY_CURRENT_USER (under Wine, the test prefix's): they survive a restart as values any
// registry tool shows.

namespace {

constexpr wchar_t kEditorKey[] = L"Software\\Pelmora\\TOLVANE95_EDIT";

class SettingsWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kEditorKey); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kEditorKey); }

  TApplication app;
};

TEST_F(SettingsWindowsTest, SizeModeAndFolderGoToTheRegistryAndComeBackAfterARestart) {
  const AnsiString folder = Sjis("C:\\ゲーム\\表\\");  // 表 ends in the byte 0x5C
  {
    EditorForm first(app);
    EXPECT_TRUE(first.SmallFontCommand.Checked()) << "a first start";
    first.LargeFontCommand.UserClick();
    first.SaveFolder = folder;
    first.ExitCommand.UserClick();
    ASSERT_TRUE(first.Closed());
  }

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kEditorKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, mode = 99, size = sizeof mode;
  EXPECT_EQ(
      RegQueryValueExW(key, L"FontSize", nullptr, &type, reinterpret_cast<BYTE*>(&mode), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(mode, 0u) << "0 is Large Font";
  wchar_t text[64] = {};
  size = sizeof text;
  EXPECT_EQ(RegQueryValueExW(key, L"Folder", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::wstring(text), L"C:\\ゲーム\\表\\") << "stored as Windows text, not as bytes";

  EditorForm second(app);
  EXPECT_TRUE(second.LargeFontCommand.Checked());
  EXPECT_FALSE(second.SmallFontCommand.Checked());
  EXPECT_EQ(second.Width(), 490);
  EXPECT_EQ(second.Height(), 500);
  EXPECT_EQ(second.SaveFolder, folder);
}

}  // namespace
