#include <windows.h>
// After windows.h, which these need.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <string>

#include "services/backup_stamps.h"
#include "services/backups.h"
#include "services/folders.h"
#include "services/windows/system_library.h"
#include "services/windows/windows_text.h"

// The backups on Windows: %LOCALAPPDATA%\tolvane95-edit\backups, the folder Windows gives each
// user for a program's own data that does not roam.

namespace {

bool IsAbsolute(std::wstring_view path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         path.starts_with(L"\\\\");
}

std::wstring LocalAppData() {
  // The variable first, so that tests and portable setups can point it elsewhere.
  wchar_t buffer[32768];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, 32768);
  if (length > 0 && length < 32768 && IsAbsolute(std::wstring_view(buffer, length))) {
    return std::wstring(buffer, length);
  }
  // shell32 and ole32 are loaded only here, not at every start.
  static const auto knownFolder =
      SystemFunction<decltype(SHGetKnownFolderPath)>(L"shell32.dll", "SHGetKnownFolderPath");
  static const auto taskMemFree =
      SystemFunction<decltype(CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree");
  if (knownFolder == nullptr || taskMemFree == nullptr) return {};
  wchar_t* known = nullptr;
  std::wstring folder;
  if (SUCCEEDED(knownFolder(FOLDERID_LocalAppData, 0, nullptr, &known))) folder = known;
  taskMemFree(known);
  return folder;
}

HANDLE OpenToRead(const std::string& path) {
  const std::optional<std::wstring> wide = Utf8ToWide(path);
  if (!wide) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The whole file, when it is a plain file on a disk of at most `maxSize` bytes.
std::optional<std::vector<uint8_t>> ReadWhole(HANDLE handle, uint64_t maxSize) {
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) || size.QuadPart < 0 ||
      static_cast<uint64_t>(size.QuadPart) > maxSize) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
  size_t at = 0;
  while (at < bytes.size()) {
    DWORD got = 0;
    const size_t left = bytes.size() - at;
    const DWORD ask = left < (1u << 20) ? static_cast<DWORD>(left) : (1u << 20);
    if (!ReadFile(handle, bytes.data() + at, ask, &got, nullptr) || got == 0) return std::nullopt;
    at += got;
  }
  return bytes;
}

bool SameBytes(const std::string& path, std::span<const uint8_t> bytes) {
  const HANDLE handle = OpenToRead(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::optional<std::vector<uint8_t>> kept = ReadWhole(handle, bytes.size());
  CloseHandle(handle);
  return kept && std::equal(kept->begin(), kept->end(), bytes.begin(), bytes.end());
}

bool WriteAll(HANDLE handle, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    const DWORD ask = bytes.size() < (1u << 20) ? static_cast<DWORD>(bytes.size()) : (1u << 20);
    if (!WriteFile(handle, bytes.data(), ask, &put, nullptr) || put == 0) return false;
    bytes = bytes.subspan(put);
  }
  return true;
}

}  // namespace

std::string BackupFolder() {
  const std::wstring base = LocalAppData();
  if (base.empty()) return {};
  return WideToUtf8(base) + "\\tolvane95-edit\\backups";
}

std::vector<Backup> ListBackups(const std::optional<std::string>& fileName) {
  std::vector<Backup> backups;
  const std::string folder = BackupFolder();
  const std::optional<std::wstring> pattern = Utf8ToWide(folder + "\\*");
  if (folder.empty() || !pattern) return backups;
  WIN32_FIND_DATAW entry{};
  const HANDLE find = FindFirstFileW(pattern->c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return backups;
  do {
    // Plain files only: no folders, and no links that could lead out of the folder.
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    const std::string name = WideToUtf8(entry.cFileName);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;  // also our own hidden temporary files
    Backup backup{folder + "\\" + name, name.substr(0, dot), name.substr(dot + 1),
                  static_cast<uint64_t>(entry.nFileSizeHigh) << 32 | entry.nFileSizeLow};
    if (!ParseBackupStamp(backup.stamp) || (fileName && backup.fileName != *fileName)) continue;
    backups.push_back(std::move(backup));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  std::sort(backups.begin(), backups.end(), NewerBackup);
  return backups;
}

bool MakeBackup(const std::string& fileName, std::span<const uint8_t> bytes) {
  const std::string folder = BackupFolder();
  if (folder.empty() || fileName.empty() ||
      fileName.find_first_of(std::string_view("\\/:\0", 4)) != std::string::npos ||
      !MakePrivateFolders(folder)) {
    return false;
  }
  std::vector<Backup> kept = ListBackups(fileName);
  if (!kept.empty() && SameBytes(kept.front().path, bytes)) return true;

  // Written whole under a hidden name first, so that no half copy ever looks like a backup.
  std::wstring tempPath;
  HANDLE temp = INVALID_HANDLE_VALUE;
  for (unsigned tries = 0; tries < 100 && temp == INVALID_HANDLE_VALUE; ++tries) {
    tempPath = *Utf8ToWide(folder + "\\.backup-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(GetTickCount64() + tries));
    temp = CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temp == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (temp == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAll(temp, bytes) && FlushFileBuffers(temp);
  ok = CloseHandle(temp) && ok;
  const std::string now = BackupStampNow();
  unsigned long number = NextBackupNumber(kept, now);
  // A rename without MOVEFILE_REPLACE_EXISTING never replaces a copy another run made meanwhile.
  for (unsigned tries = 0; ok; ++tries, ++number) {
    const std::string stamp = BackupStamp(now, number);
    const std::optional<std::wstring> path = Utf8ToWide(folder + "\\" + fileName + "." + stamp);
    if (!path) {
      ok = false;
      break;
    }
    if (MoveFileExW(tempPath.c_str(), path->c_str(), MOVEFILE_WRITE_THROUGH)) break;
    const DWORD error = GetLastError();
    if ((error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) || tries > 1000) ok = false;
  }
  DeleteFileW(tempPath.c_str());
  if (!ok) return false;

  kept = ListBackups(fileName);
  for (size_t i = kBackupsKept; i < kept.size(); ++i) {
    if (const std::optional<std::wstring> path = Utf8ToWide(kept[i].path)) {
      DeleteFileW(path->c_str());
    }
  }
  return true;
}

std::optional<std::vector<uint8_t>> ReadBackupCopy(const std::string& path, uint64_t maxSize) {
  const HANDLE handle = OpenToRead(path);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes = ReadWhole(handle, maxSize);
  CloseHandle(handle);
  return bytes;
}
