/*
 * Checks RegistryKey against the real Windows registry. Values written with Set come back through
 * Query with the same bytes and type, value names match in any letter case, and text is kept so
 * that a UTF-16 reader sees the same characters. Each test's key is named from the process id and
 * the test name; TearDown removes it under the current user and under both the 32-bit and 64-bit
 * views of the machine key. The cases cover size queries, short buffers, missing and closed keys,
 * access rights, the machine key, and text that code page 932 cannot hold.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "services/cp932.h"
#include "services/registry.h"

// The real registry (under Wine, the test prefix's own). Each test works below a key of its own
// and removes it at the end.

namespace {

class RegistryWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps concurrent runs and successive tests apart, e.g.
    // "Software\\Tolvane95EditTests\\1234-QueriesSizeAndRefuseAShortBuffer".
    base_ = "Software\\Tolvane95EditTests\\" + std::to_string(GetCurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    const std::wstring wide = Wide(base_);
    // The result is ignored because a test may have skipped or failed before creating anything.
    RegDeleteTreeW(HKEY_CURRENT_USER, wide.c_str());
    // The machine-key test creates its key in the 32-bit view, so both views are cleared to remove
    // it wherever it landed.
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      HKEY machine = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS | view, &machine) ==
          ERROR_SUCCESS) {
        // The handle already stands for "Software", so the path relative to it drops that prefix,
        // which base_ always starts with.
        RegDeleteTreeW(machine, wide.substr(wcslen(L"Software\\")).c_str());
        RegCloseKey(machine);
      }
    }
  }

  // Widens each byte on its own, so it is correct only for ASCII text such as base_.
  static std::wstring Wide(const std::string& text) {
    std::wstring wide;
    for (const char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
  }

  std::string base_;
};

// Outcome of one Query: data is empty unless status is success.
struct Read {
  long status;
  uint32_t type;
  std::string data;
};

Read QueryValue(const RegistryKey& key, const AnsiString& name, uint32_t bufferSize = 256) {
  std::vector<char> buffer(bufferSize);
  uint32_t size = bufferSize;
  // Starts at a value no test expects, so a type check passes only if Query writes the type.
  uint32_t type = 0xDEAD;
  const long status = key.Query(name, &type, buffer.data(), size);
  // Query sets size to the bytes it wrote, so data holds exactly that many.
  return {status, type, status == kErrorSuccess ? std::string(buffer.data(), size) : ""};
}

TEST_F(RegistryWindowsTest, ValuesRoundTripAsCodePage932AndAreStoredAsWindowsText) {
  const AnsiString folder = Sjis("C:\\ゲーム\\表\\");  // 表 ends in the byte 0x5C
  {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create(Places::FromEnvironment(), RegistryRoot::CurrentUser, base_,
                                  kKeyAllAccess, key),
              kErrorSuccess);
    const uint32_t mode = 1;
    ASSERT_EQ(key.Set("FontSize", kRegDword, &mode, 4), kErrorSuccess);
    // The length counts the terminating NUL, which the read below expects back.
    ASSERT_EQ(key.Set("Folder", kRegSz, folder.c_str(), static_cast<uint32_t>(folder.size() + 1)),
              kErrorSuccess);
    ASSERT_EQ(key.Set("", kRegBinary, "\x00\xFF", 2), kErrorSuccess);  // the default value
  }
  // The first handle closed at the end of the block, so these reads go through a freshly opened
  // key.
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Open(Places::FromEnvironment(), RegistryRoot::CurrentUser, base_,
                              kKeyAllAccess, key),
            kErrorSuccess);
  const Read mode = QueryValue(key, "fontsize");  // names in any letter case
  EXPECT_EQ(mode.status, kErrorSuccess);
  EXPECT_EQ(mode.type, kRegDword);
  // A DWORD of 1 is stored little-endian.
  EXPECT_EQ(mode.data, std::string("\x01\x00\x00\x00", 4));
  const Read text = QueryValue(key, "FOLDER");
  EXPECT_EQ(text.type, kRegSz);
  EXPECT_EQ(text.data, folder + std::string(1, '\0'));
  EXPECT_EQ(QueryValue(key, "").data, std::string("\x00\xFF", 2));

  // What another Windows program reads: the same text in UTF-16.
  wchar_t stored[64] = {};
  DWORD size = sizeof stored;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Wide(base_).c_str(), L"Folder", RRF_RT_REG_SZ, nullptr,
                         stored, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(stored), L"C:\\\x30B2\x30FC\x30E0\\\x8868\\");
}

TEST_F(RegistryWindowsTest, QueriesSizeAndRefuseAShortBuffer) {
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Create(Places::FromEnvironment(), RegistryRoot::CurrentUser, base_,
                                kKeyAllAccess, key),
            kErrorSuccess);
  const AnsiString text = Sjis("セーブ");  // 6 bytes here, 3 characters for Windows
  ASSERT_EQ(key.Set("Text", kRegSz, text.c_str(), 7), kErrorSuccess);
  uint32_t size = 0;
  uint32_t type = 0;
  // A null buffer asks only for the size; the call still succeeds and fills in size.
  EXPECT_EQ(key.Query("Text", &type, nullptr, size), kErrorSuccess);
  EXPECT_EQ(size, 7u);  // counted in code page 932 bytes, as RegQueryValueExA counts
  // Six bytes is one short of the seven needed, so the call fails instead of cutting the text.
  EXPECT_EQ(QueryValue(key, "Text", 6).status, kErrorMoreData);
  EXPECT_EQ(QueryValue(key, "Text", 7).data, text + std::string(1, '\0'));
  EXPECT_EQ(QueryValue(key, "Missing").status, kErrorFileNotFound);
}

TEST_F(RegistryWindowsTest, MissingKeysAndClosedKeysAnswerAsWindows) {
  RegistryKey key;
  EXPECT_EQ(RegistryKey::Open(Places::FromEnvironment(), RegistryRoot::CurrentUser,
                              base_ + "\\Nothing", kKeyAllAccess, key),
            kErrorFileNotFound);
  // A failed Open leaves the key closed, and both calls below then report an invalid handle.
  EXPECT_FALSE(key.IsOpen());
  EXPECT_EQ(QueryValue(key, "Folder").status, kErrorInvalidHandle);
  const uint32_t value = 0;
  EXPECT_EQ(key.Set("Folder", kRegDword, &value, 4), kErrorInvalidHandle);

  // The same object is reused; asking only for read rights makes the later Set fail.
  ASSERT_EQ(RegistryKey::Create(Places::FromEnvironment(), RegistryRoot::CurrentUser, base_,
                                kKeyRead, key),
            kErrorSuccess);
  EXPECT_EQ(key.Set("Folder", kRegDword, &value, 4), kErrorAccessDenied);  // not asked for
}

// The game's key: read where a 32-bit program sees it, never written.
TEST_F(RegistryWindowsTest, TheMachineKeyIsReadInTheGamesViewAndNeverWritten) {
  const std::wstring wide = Wide(base_);
  HKEY game = nullptr;
  // The 32-bit view is where a 32-bit program looks; without rights to create it the test is
  // skipped.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, wide.c_str(), 0, nullptr, 0,
                      KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &game, nullptr) != ERROR_SUCCESS) {
    GTEST_SKIP() << "the machine's keys need an administrator";
  }
  const std::wstring path = L"C:\\Games\\\x30C8\x30EB\x30F4\x30A1\x30FC\x30CD";  // トルヴァーネ
  RegSetValueExW(game, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(game);

  RegistryKey key;
  ASSERT_EQ(RegistryKey::Open(Places::FromEnvironment(), RegistryRoot::LocalMachine, base_,
                              kKeyAllAccess, key),
            kErrorSuccess);
  // The UTF-16 value comes back as code page 932 bytes with a NUL.
  EXPECT_EQ(QueryValue(key, "Path").data, Sjis("C:\\Games\\トルヴァーネ") + std::string(1, '\0'));
  const uint32_t value = 0;
  EXPECT_EQ(key.Set("Path", kRegDword, &value, 4), kErrorAccessDenied);
  // Refused even though the key exists and this process could create it, so no write reaches the
  // machine key through RegistryKey.
  EXPECT_EQ(RegistryKey::Create(Places::FromEnvironment(), RegistryRoot::LocalMachine, base_,
                                kKeyAllAccess, key),
            kErrorAccessDenied);
  EXPECT_EQ(RegistryKey::Open(Places::FromEnvironment(), RegistryRoot::LocalMachine,
                              base_ + "\\Nothing", kKeyAllAccess, key),
            kErrorFileNotFound);
}

// Text that code page 932 cannot hold comes out with '?', as through RegQueryValueExA.
TEST_F(RegistryWindowsTest, TextWithoutACodePage932FormReadsWithQuestionMarks) {
  HKEY native = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Wide(base_).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &native, nullptr),
            ERROR_SUCCESS);
  // The emoji takes two UTF-16 units, a surrogate pair.
  const std::wstring text = L"C:\\caf\x00E9\\\xD83D\xDE00";  // é and an emoji
  RegSetValueExW(native, L"Folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(native);
  RegistryKey key;
  ASSERT_EQ(RegistryKey::Open(Places::FromEnvironment(), RegistryRoot::CurrentUser, base_,
                              kKeyAllAccess, key),
            kErrorSuccess);
  // é and the whole surrogate pair each become one '?': "C:\caf?\?" is 9 bytes plus the NUL makes
  // 10.
  EXPECT_EQ(QueryValue(key, "Folder").data, std::string("C:\\caf?\\?\0", 10));
}

}  // namespace
