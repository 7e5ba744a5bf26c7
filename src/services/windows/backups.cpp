#include "services/backups.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "services/backup_folder.h"
#include "services/backup_stamps.h"
#include "services/windows/file_io.h"
#include "services/windows/windows_text.h"

// The backups on Windows, in the folder Places names (%LOCALAPPDATA%\tolvane95-edit\backups).
// File names are compared as Windows compares them, without regard to case.

namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle_; }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

bool SameName(const std::string& a, const std::string& b) {
  const std::optional<std::wstring> wideA = Utf8ToWide(a), wideB = Utf8ToWide(b);
  return wideA && wideB &&
         CompareStringOrdinal(wideA->c_str(), static_cast<int>(wideA->size()), wideB->c_str(),
                              static_cast<int>(wideB->size()), TRUE) == CSTR_EQUAL;
}

// Opens the entry itself, never what a link or junction there leads to.
HANDLE OpenEntry(const std::wstring& path, DWORD access, DWORD flags = 0) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr);
}

// An open plain file on a disk: no folder, no link, no device.
bool IsPlainFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// The whole file from its start, read until its end, at most `maxSize` bytes.
BackupCopy::Status ReadToEnd(HANDLE handle, uint64_t maxSize, std::vector<uint8_t>& bytes) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size) || size.QuadPart < 0) return BackupCopy::Status::Unreadable;
  if (static_cast<uint64_t>(size.QuadPart) > maxSize) return BackupCopy::Status::TooLarge;
  try {
    bytes.resize(static_cast<size_t>(size.QuadPart) + 1);  // one more shows where it ends
    size_t at = 0;
    for (;;) {
      if (at == bytes.size()) {
        if (bytes.size() > maxSize) return BackupCopy::Status::TooLarge;
        bytes.resize(static_cast<size_t>(std::min<uint64_t>(bytes.size() * 2, maxSize + 1)));
      }
      OVERLAPPED position = At(at);
      DWORD got = 0;
      const size_t left = bytes.size() - at;
      const DWORD ask = left < (1u << 20) ? static_cast<DWORD>(left) : (1u << 20);
      if (!ReadFile(handle, bytes.data() + at, ask, &got, &position)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return BackupCopy::Status::Unreadable;
      }
      if (got == 0) break;
      at += got;
    }
    bytes.resize(at);
  } catch (const std::bad_alloc&) {
    return BackupCopy::Status::Unreadable;
  }
  return BackupCopy::Status::Ok;
}

// The folder that `path` names, opened as itself.
std::optional<BY_HANDLE_FILE_INFORMATION> FolderIdentity(const std::wstring& path) {
  const Handle folder(CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!folder.IsOpen() || !GetFileInformationByHandle(folder.Get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::nullopt;
  }
  return info;
}

}  // namespace

bool HoldsExactly(const std::string& path, std::span<const uint8_t> bytes) {
  const std::optional<std::wstring> wide = Utf8ToWide(path);
  if (!wide) return false;
  const Handle file(OpenEntry(*wide, GENERIC_READ));
  std::vector<uint8_t> kept;
  return file.IsOpen() && IsPlainFile(file.Get()) &&
         ReadToEnd(file.Get(), bytes.size(), kept) == BackupCopy::Status::Ok &&
         std::equal(kept.begin(), kept.end(), bytes.begin(), bytes.end());
}

void RemoveCopy(const std::string& path) {
  if (const std::optional<std::wstring> wide = Utf8ToWide(path)) DeleteFileW(wide->c_str());
}

BackupFolderLock::BackupFolderLock(const std::string& folder) {
  const HANDLE file = CreateFileW(Utf8ToWide(PathInFolder(folder, ".lock")).value_or(L"").c_str(),
                                  GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<intptr_t>(file);
  for (int waited = 0; waited < 1000; ++waited) {  // ten seconds
    OVERLAPPED whole{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
      return;  // closing the file lets the lock go
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) return;
    Sleep(10);
  }
}

BackupFolderLock::~BackupFolderLock() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::vector<Backup> ListBackups(const std::string& folder,
                                const std::optional<std::string>& fileName) {
  std::vector<Backup> backups;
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
    std::optional<std::pair<std::string, BackupStamp>> parsed = ParseBackupName(name);
    if (!parsed || (fileName && !SameName(parsed->first, *fileName))) continue;
    backups.push_back({PathInFolder(folder, name), name, std::move(parsed->first),
                       std::move(parsed->second),
                       static_cast<uint64_t>(entry.nFileSizeHigh) << 32 | entry.nFileSizeLow});
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  std::sort(backups.begin(), backups.end(), NewerBackup);
  return backups;
}

BackupCopy ReadBackupCopy(const std::string& folder, const std::string& pathOrName,
                          uint64_t maxSize) {
  BackupCopy copy;
  const std::optional<std::wstring> wideFolder = Utf8ToWide(folder);
  const std::optional<std::wstring> given = Utf8ToWide(pathOrName);
  if (folder.empty() || !wideFolder || !given) return copy;
  // No way out of the folder or back into it: the path must name it plainly.
  for (size_t at = 0; at <= given->size();) {
    const size_t end = std::min(given->find_first_of(L"\\/", at), given->size());
    if (given->compare(at, end - at, L"..") == 0) return copy;
    at = end + 1;
  }
  std::wstring name = *given;
  if (const size_t separator = given->find_last_of(L"\\/:"); separator != std::wstring::npos) {
    // A path must lead into this very folder, by whatever way.
    const std::wstring givenFolder = given->substr(0, separator + ((*given)[separator] == L':'));
    const std::optional<BY_HANDLE_FILE_INFORMATION> a = FolderIdentity(givenFolder);
    const std::optional<BY_HANDLE_FILE_INFORMATION> b = FolderIdentity(*wideFolder);
    if (!a || !b || a->dwVolumeSerialNumber != b->dwVolumeSerialNumber ||
        a->nFileIndexHigh != b->nFileIndexHigh || a->nFileIndexLow != b->nFileIndexLow) {
      return copy;
    }
    name = given->substr(separator + 1);
  }
  const std::optional<std::pair<std::string, BackupStamp>> parsed =
      ParseBackupName(WideToUtf8(name));
  if (!parsed) return copy;
  const std::wstring path = *wideFolder + L"\\" + name;
  const Handle file(OpenEntry(path, GENERIC_READ));
  if (!file.IsOpen()) {
    // Missing, a folder or a link is no copy; a copy that is there and cannot be read is one.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
      copy.status = BackupCopy::Status::Unreadable;
    }
    return copy;
  }
  if (!IsPlainFile(file.Get())) return copy;
  copy.status = ReadToEnd(file.Get(), maxSize, copy.bytes);
  if (copy.status != BackupCopy::Status::Ok) {
    copy.bytes.clear();
    return copy;
  }
  copy.fileName = parsed->first;
  return copy;
}
