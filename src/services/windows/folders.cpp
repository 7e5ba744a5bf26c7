#include <windows.h>
// After windows.h, which these need.
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "services/folders.h"
#include "services/windows/system_library.h"
#include "services/windows/windows_text.h"

namespace {

bool IsAbsolute(std::wstring_view path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         path.starts_with(L"\\\\");
}

}  // namespace

std::string LocalAppDataFolder() {
  // The variable first, so that portable setups can point it elsewhere.
  wchar_t buffer[32768];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, 32768);
  if (length > 0 && length < 32768 && IsAbsolute(std::wstring_view(buffer, length))) {
    return WideToUtf8(std::wstring_view(buffer, length));
  }
  // shell32 and ole32 are loaded only here, where the variable is missing, not at every start.
  static const auto knownFolder =
      SystemFunction<decltype(SHGetKnownFolderPath)>(L"shell32.dll", "SHGetKnownFolderPath");
  static const auto taskMemFree =
      SystemFunction<decltype(CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree");
  if (knownFolder == nullptr || taskMemFree == nullptr) return {};
  wchar_t* known = nullptr;
  std::string folder;
  if (SUCCEEDED(knownFolder(FOLDERID_LocalAppData, 0, nullptr, &known)) && known != nullptr &&
      IsAbsolute(known)) {
    folder = WideToUtf8(known);
  }
  taskMemFree(known);
  return folder;
}

// A new folder takes its parent's permissions; under %LOCALAPPDATA% those are this user's alone.
bool MakePrivateFolders(const std::string& path) {
  const std::optional<std::wstring> wide = Utf8ToWide(path);
  if (!wide || wide->empty()) return false;
  const std::filesystem::path folder(*wide);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}
