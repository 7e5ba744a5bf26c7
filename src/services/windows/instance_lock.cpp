#include <windows.h>

#include <optional>
#include <string>

#include "services/instance_lock.h"
#include "services/windows/windows_text.h"

// The named mutex, taken in one step: CreateMutexW reports when the name was there already, so
// two starts at the same moment cannot both run. The handle is never closed; the mutex goes
// when the process ends, however it ends. A mutex lives in no folder: `places` is not needed.
bool AcquireInstanceLock(const std::string& name, const Places&) {
  const std::wstring wideName = Cp932ToWideLossy(name);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, wideName.c_str());
  const DWORD error = GetLastError();
  if (mutex == nullptr) {
    // A mutex of that name that this user may not open still exists; anything else means no
    // lock can be had, and the program runs without one rather than not at all.
    return error != ERROR_ACCESS_DENIED;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  return true;
}
