#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>

// What the Linux tests get from the settings store their fixtures' places name, the Windows tests
// get here, for every test of the program that links this: a registry of its own, so that no
// test sees the settings of another, nor of an earlier run in the same Wine prefix. (Backups go
// to the folder the fixture's places name, as on Linux.)

namespace {

class PrivateUserData : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    std::mt19937 random{std::random_device{}()};
    const std::wstring name = L"tolvane-test-data-" + std::to_wstring(random());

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
  }

 private:
  std::wstring key_;
  HKEY user_ = nullptr;
  HKEY machine_ = nullptr;
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateUserData);
  return true;
}();

}  // namespace
