#pragma once

// Windows-only. A function of a Windows system DLL that the program needs only now and then (the
// file dialogs, the known-folder lookup), loaded the first time it is asked for rather than at
// start: under Wine each such DLL costs start-up time and memory. Only from the system folder,
// never from beside the program or the current folder.

#include <windows.h>

#include <string>

template <typename Function>
Function* SystemFunction(const wchar_t* library, const char* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + library;
  HMODULE module = GetModuleHandleW(path.c_str());
  if (module == nullptr) module = LoadLibraryW(path.c_str());
  if (module == nullptr) return nullptr;
  // Through void (*)(), the one function type any other converts to without complaint.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
