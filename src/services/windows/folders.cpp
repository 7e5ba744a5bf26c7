#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "services/folders.h"
#include "services/windows/windows_text.h"

// A new folder takes its parent's permissions; under %LOCALAPPDATA% those are this user's alone.
bool MakePrivateFolders(const std::string& path) {
  const std::optional<std::wstring> wide = Utf8ToWide(path);
  if (!wide || wide->empty()) return false;
  const std::filesystem::path folder(*wide);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}
