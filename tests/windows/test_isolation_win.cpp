#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>

// What the Linux tests get from the folders their fixtures name in XDG_CONFIG_HOME and
// XDG_STATE_HOME, the Windows tests get here, for every test of the program that links this: a
// registry and a %LOCALAPPDATA% of its own, so that no test sees the settings or the backups of
// another, nor of an earlier run in the same Wine prefix.

namespace {

class PrivateUserData : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    std::mt19937 random{std::random_device{}()};
    const std::wstring name = L"tolvane-test-data-" + std::to_wstring(random());
    folder_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(folder_);
    if (const char* old = std::getenv("LOCALAPPDATA")) oldAppData_ = old;
    _wputenv_s(L"LOCALAPPDATA", folder_.c_str());

    // HKEY_CURRENT_USER is a fresh key for this process; the game's key under
    // HKEY_LOCAL_MACHINE is not there, as on a machine without the game.
    key_ = L"Software\\Tolvane95EditTests\\" + name;
    for (const auto& [root, override] :
         {std::pair{HKEY_CURRENT_USER, &user_}, std::pair{HKEY_LOCAL_MACHINE, &machine_}}) {
      RegCreateKeyExW(HKEY_CURRENT_USER,
                      (key_ + (root == HKEY_CURRENT_USER ? L"\\user" : L"\\machine")).c_str(), 0,
                      nullptr, 0, KEY_ALL_ACCESS, nullptr, override, nullptr);
    }
    RegOverridePredefKey(HKEY_CURRENT_USER, user_);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_);
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(user_);
    RegCloseKey(machine_);
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    _putenv_s("LOCALAPPDATA", oldAppData_ ? oldAppData_->c_str() : "");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
  std::optional<std::string> oldAppData_;
  std::wstring key_;
  HKEY user_ = nullptr;
  HKEY machine_ = nullptr;
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateUserData);
  return true;
}();

}  // namespace
