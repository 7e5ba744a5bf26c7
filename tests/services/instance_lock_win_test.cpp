#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "services/instance_lock.h"

// The named mutex between real processes: instance_lock_probe.exe, built beside this program,
// takes the lock in a process of its own, so this process never holds one it did not mean to.

namespace {

std::wstring ProbePath() {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.rfind(L'\\') + 1) + L"instance_lock_probe.exe";
}

// A unique name per test run, so runs side by side never meet.
std::string UniqueName(const char* what) {
  return std::string("Tolvane95EditTest-") + what + "-" + std::to_string(GetCurrentProcessId());
}

class Probe {
 public:
  // Starts the probe; with `hold`, waits until it has the lock (or has ended without it).
  Probe(const std::string& name, bool hold) {
    std::wstring command = L"\"" + ProbePath() + L"\" " + std::wstring(name.begin(), name.end());
    HANDLE ready = nullptr;
    if (hold) {
      const std::wstring event = L"Tolvane95EditTestReady-" + std::to_wstring(GetTickCount64()) +
                                 L"-" + std::to_wstring(GetCurrentProcessId());
      ready = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
      command += L" " + event;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_)) {
      throw std::runtime_error("cannot start instance_lock_probe.exe");
    }
    CloseHandle(process_.hThread);
    if (ready != nullptr) {
      const HANDLE either[] = {ready, process_.hProcess};
      WaitForMultipleObjects(2, either, FALSE, 30000);
      CloseHandle(ready);
    }
  }
  ~Probe() {
    End();
    CloseHandle(process_.hProcess);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // The exit code once it ended by itself; nullopt while it still runs.
  std::optional<DWORD> ExitCode(DWORD waitMs = 30000) const {
    if (WaitForSingleObject(process_.hProcess, waitMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }
  // However the holder ends, Windows drops its mutex: TerminateProcess leaves it no chance to
  // clean up.
  void End() {
    TerminateProcess(process_.hProcess, 9);
    WaitForSingleObject(process_.hProcess, 30000);
  }

 private:
  PROCESS_INFORMATION process_{};
};

bool AcquireInAnotherProcess(const std::string& name) {
  return Probe(name, false).ExitCode() == 0u;
}

TEST(InstanceLockWindows, SecondInstanceIsRefusedUntilTheFirstEnds) {
  const std::string name = UniqueName("second");
  Probe first(name, true);
  ASSERT_FALSE(first.ExitCode(0)) << "the first instance did not keep running";
  EXPECT_FALSE(AcquireInAnotherProcess(name));
  EXPECT_TRUE(AcquireInAnotherProcess(name + "-other"));
  first.End();
  EXPECT_TRUE(AcquireInAnotherProcess(name));
}

// Any program's mutex of that name stops the editor, as the old program's check did.
TEST(InstanceLockWindows, AMutexOfThatNameFromAnyProgramRefusesTheStart) {
  const std::string name = UniqueName("foreign");
  const HANDLE foreign =
      CreateMutexW(nullptr, FALSE, std::wstring(name.begin(), name.end()).c_str());
  ASSERT_NE(foreign, nullptr);
  EXPECT_FALSE(AcquireInAnotherProcess(name));
  CloseHandle(foreign);
  EXPECT_TRUE(AcquireInAnotherProcess(name));
}

TEST(InstanceLockWindows, TheLockIsHeldForTheLifeOfTheProcess) {
  const std::string name = UniqueName("self");
  ASSERT_TRUE(AcquireInstanceLock(name, Places::FromEnvironment()));
  EXPECT_FALSE(AcquireInstanceLock(
      name, Places::FromEnvironment()));  // a second take in the same process is refused too
  EXPECT_FALSE(AcquireInAnotherProcess(name));
}

}  // namespace
