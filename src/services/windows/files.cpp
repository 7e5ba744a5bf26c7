#include <windows.h>

#include <cerrno>
#include <new>
#include <random>
#include <string>
#include <utility>

#include "services/files.h"
#include "services/windows/windows_text.h"

// The file service on Windows: CreateFileW with the sharing of the old program (reading and
// writing, not deleting), so that no other program can rename or delete a save while the editor
// holds it.

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

// A rename over the file was refused because another program has it open.
bool IsInUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

HANDLE OpenForEditing(const std::wstring& path, bool writeThrough) {
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | (writeThrough ? FILE_FLAG_WRITE_THROUGH : 0), nullptr);
}

int RefusalOf(const AnsiString& path, std::wstring& widePath) {
  if (path.empty()) return ENOENT;
  std::optional<std::wstring> wide = Cp932ToWide(path);
  if (!wide) return EILSEQ;
  // An unrepresentable name picked in a dialog arrives with '?' in it; it must not open a
  // different file. NUL would cut the path short for the system.
  if (wide->find_first_of(std::wstring_view(L"?*\0", 3)) != std::wstring::npos) return EINVAL;
  // "COM1", "NUL", "C:\x\CON.txt" name devices, which are never saves and must not even be
  // opened (a serial port reacts to that).
  const DWORD length = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (length == 0) return ErrnoOf(GetLastError());
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide->c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return ErrnoOf(GetLastError());
  full.resize(written);
  if (full.starts_with(L"\\\\.\\")) return EINVAL;
  widePath = *std::move(wide);
  return 0;
}

// The file a handle reaches, links resolved: what a replacement must replace.
std::optional<std::wstring> FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int tries = 0; tries < 2; ++tries) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
  return std::nullopt;
}

struct FileIdentity {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(HANDLE handle, DWORD* links = nullptr) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  if (links != nullptr) *links = info.nNumberOfLinks;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Whether `path` still names the file behind `handle`.
bool StillNames(const std::wstring& path, HANDLE handle) {
  const HANDLE now =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (now == INVALID_HANDLE_VALUE) return false;
  const std::optional<FileIdentity> a = IdentityOf(now), b = IdentityOf(handle);
  CloseHandle(now);
  return a && b && *a == *b;
}

std::optional<uint64_t> SizeOf(HANDLE handle) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size) || size.QuadPart < 0) return std::nullopt;
  return static_cast<uint64_t>(size.QuadPart);
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// Positioned reads and writes move the file pointer of a synchronous handle; the handle's own
// position must stay where Read and Write left it.
class KeepPosition {
 public:
  explicit KeepPosition(HANDLE handle) : handle_(handle) {
    SetFilePointerEx(handle_, LARGE_INTEGER{}, &position_, FILE_CURRENT);
  }
  ~KeepPosition() { SetFilePointerEx(handle_, position_, nullptr, FILE_BEGIN); }
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;

 private:
  HANDLE handle_;
  LARGE_INTEGER position_{};
};

constexpr DWORD kChunk = 1 << 20;

// Reads exactly `count` bytes at `offset`; false on an error or an early end of the file.
bool ReadAllAt(HANDLE handle, uint8_t* data, size_t count, uint64_t offset) {
  while (count > 0) {
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    const DWORD ask = count < kChunk ? static_cast<DWORD>(count) : kChunk;
    if (!ReadFile(handle, data, ask, &got, &at) || got == 0) return false;
    data += got;
    count -= got;
    offset += got;
  }
  return true;
}

// A short write is retried; one that makes no progress is a full disk.
bool WriteAllAt(HANDLE handle, const uint8_t* data, size_t count, uint64_t offset) {
  while (count > 0) {
    OVERLAPPED at = At(offset);
    DWORD put = 0;
    const DWORD ask = count < kChunk ? static_cast<DWORD>(count) : kChunk;
    if (!WriteFile(handle, data, ask, &put, &at)) return false;
    if (put == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    data += put;
    count -= put;
    offset += put;
  }
  return true;
}

bool Resize(HANDLE handle, uint64_t size) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

// A hidden temporary name beside `target`: ".Flag01.tolvane-1a2b3c4d".
std::wstring TemporaryName(const std::wstring& target) {
  static thread_local std::mt19937 random{std::random_device{}()};
  const size_t slash = target.rfind(L'\\');
  wchar_t suffix[16];
  swprintf(suffix, 16, L"%08lx", static_cast<unsigned long>(random()));
  return target.substr(0, slash + 1) + L"." + target.substr(slash + 1) + L".tolvane-" + suffix;
}

}  // namespace

FileHandle FileHandle::OpenExisting(const AnsiString& path, bool writeThrough) {
  FileHandle file;
  std::wstring widePath;
  if (const int refusal = RefusalOf(path, widePath); refusal != 0) {
    file.error_ = refusal;
    return file;
  }
  const HANDLE handle = OpenForEditing(widePath, writeThrough);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    file.error_ = folder ? EISDIR : ErrnoOf(error);
    return file;
  }
  // A save is a file on a disk; whatever else a name reached must never be replaced by one.
  const std::optional<std::wstring> realPath =
      GetFileType(handle) == FILE_TYPE_DISK ? FinalPath(handle) : std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  int refusal = 0;
  if (!realPath || !GetFileInformationByHandle(handle, &info)) {
    refusal = EINVAL;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    // Windows itself refuses to write such a file; a file system that lets an administrator
    // write it anyway (Wine's, for root) must not change that.
    refusal = EACCES;
  }
  if (refusal != 0) {
    CloseHandle(handle);
    file.error_ = refusal;
    return file;
  }
  file.fd_ = reinterpret_cast<intptr_t>(handle);
  file.realPath_ = WideToUtf8(*realPath);
  file.writeThrough_ = writeThrough;
  return file;
}

std::optional<uint32_t> FileHandle::Size() const {
  if (fd_ == -1) return std::nullopt;
  const std::optional<uint64_t> size = SizeOf(AsHandle(fd_));
  // GetFileSize cannot tell 0xFFFFFFFF from its failure value, so that size fails too.
  if (!size || *size >= 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<uint32_t>(*size);
}

bool FileHandle::Read(void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  if (fd_ == -1) return false;
  auto* out = static_cast<uint8_t*>(buffer);
  while (bytesRead < count) {
    DWORD got = 0;
    if (!ReadFile(AsHandle(fd_), out + bytesRead, count - bytesRead, &got, nullptr)) return false;
    if (got == 0) break;  // end of file
    bytesRead += got;
  }
  return true;
}

bool FileHandle::Write(const void* data, uint32_t count, uint32_t& bytesWritten) {
  bytesWritten = 0;
  if (fd_ == -1) return false;
  const auto* in = static_cast<const uint8_t*>(data);
  while (bytesWritten < count) {
    DWORD put = 0;
    if (!WriteFile(AsHandle(fd_), in + bytesWritten, count - bytesWritten, &put, nullptr) ||
        put == 0) {
      return false;
    }
    bytesWritten += put;
  }
  // Write-through puts the data on the disk; the flush takes the file's size along.
  return !writeThrough_ || count == 0 || FlushFileBuffers(AsHandle(fd_));
}

bool FileHandle::SeekToStart() {
  return fd_ != -1 && SetFilePointerEx(AsHandle(fd_), LARGE_INTEGER{}, nullptr, FILE_BEGIN);
}

void FileHandle::Close() {
  if (fd_ != -1) CloseHandle(AsHandle(fd_));
  fd_ = -1;
  error_ = 0;
  realPath_.clear();
}

FileContents FileHandle::ReadAll(uint32_t maxSize) {
  FileContents contents;
  if (fd_ == -1) return contents;
  const HANDLE handle = AsHandle(fd_);
  const std::optional<uint64_t> size = SizeOf(handle);
  if (!size) return contents;
  if (*size > maxSize) {
    contents.status = FileContents::Status::TooLarge;
    return contents;
  }
  try {
    contents.bytes.resize(static_cast<size_t>(*size));
  } catch (const std::bad_alloc&) {
    return contents;
  }
  const KeepPosition keep(handle);
  if (!ReadAllAt(handle, contents.bytes.data(), contents.bytes.size(), 0)) {
    contents.bytes.clear();
    return contents;
  }
  // A file that grew meanwhile would be cut short: take only a read that reached its end.
  OVERLAPPED at = At(*size);
  uint8_t extra = 0;
  DWORD got = 0;
  const BOOL read = ReadFile(handle, &extra, 1, &got, &at);
  if ((read && got != 0) || (!read && GetLastError() != ERROR_HANDLE_EOF)) {
    contents.bytes.clear();
    return contents;
  }
  contents.status = FileContents::Status::Ok;
  return contents;
}

bool FileHandle::ReplaceContents(std::span<const uint8_t> contents) {
  if (fd_ == -1) return false;
  const std::optional<std::wstring> realPath = Utf8ToWide(realPath_);
  // The path must still name the file that was opened: one another program put in its place
  // since is theirs.
  if (!realPath || !StillNames(*realPath, AsHandle(fd_))) return false;
  bool tryInPlace = false;
  if (ReplaceThroughTemporary(contents, tryInPlace)) return true;
  return tryInPlace && ReplaceInPlace(contents);
}

bool FileHandle::ReplaceThroughTemporary(std::span<const uint8_t> contents, bool& tryInPlace) {
  tryInPlace = false;
  const std::wstring target = *Utf8ToWide(realPath_);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(AsHandle(fd_), &info)) return false;
  // A rename would part the names of a hard-linked file: the others would keep the old bytes.
  if (info.nNumberOfLinks != 1) {
    tryInPlace = true;
    return false;
  }
  std::wstring tempPath;
  HANDLE temp = INVALID_HANDLE_VALUE;
  for (int tries = 0; tries < 100 && temp == INVALID_HANDLE_VALUE; ++tries) {
    tempPath = TemporaryName(target);
    temp = CreateFileW(tempPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (temp == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (temp == INVALID_HANDLE_VALUE) {
    tryInPlace = true;  // the folder takes no new file
    return false;
  }
  const auto discard = [&] {
    CloseHandle(temp);
    DeleteFileW(tempPath.c_str());
    return false;
  };
  if (!WriteAllAt(temp, contents.data(), contents.size(), 0) || !FlushFileBuffers(temp)) {
    // A disk too full for a second copy may still take the new bytes where the old ones are.
    tryInPlace = IsDiskFull(GetLastError());
    return discard();
  }
  // The replacement looks like the file it replaces: its attributes and when it was made.
  FILE_BASIC_INFO basic{};
  basic.CreationTime.LowPart = info.ftCreationTime.dwLowDateTime;
  basic.CreationTime.HighPart = static_cast<LONG>(info.ftCreationTime.dwHighDateTime);
  constexpr DWORD kSettable = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = info.dwFileAttributes & kSettable;
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  if (!SetFileInformationByHandle(temp, FileBasicInfo, &basic, sizeof basic)) return discard();
  CloseHandle(temp);

  // Windows renames nothing over a file that is open, this handle's own file included.
  if (!StillNames(target, AsHandle(fd_))) {
    DeleteFileW(tempPath.c_str());
    return false;
  }
  CloseHandle(AsHandle(fd_));
  fd_ = -1;
  // A rename, not ReplaceFileW: that would also carry over an access list set on the file alone,
  // but where it fails (Wine's, when another program holds the file) it leaves a temporary file
  // of its own behind in the game's folder.
  const bool replaced = MoveFileExW(tempPath.c_str(), target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  const DWORD error = replaced ? ERROR_SUCCESS : GetLastError();
  const HANDLE reopened = OpenForEditing(target, writeThrough_);
  fd_ = reopened == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(reopened);
  if (replaced) {
    if (fd_ != -1) FlushFileBuffers(AsHandle(fd_));  // the rename's own record
    return true;
  }
  DeleteFileW(tempPath.c_str());
  // Another program holding the file open (the game) stops a rename but not a write.
  tryInPlace = IsInUse(error) && fd_ != -1;
  return false;
}

bool FileHandle::ReplaceInPlace(std::span<const uint8_t> contents) {
  if (fd_ == -1) return false;
  const HANDLE handle = AsHandle(fd_);
  const std::optional<uint64_t> size = SizeOf(handle);
  if (!size) return false;
  std::vector<uint8_t> old;
  try {
    old.resize(static_cast<size_t>(*size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const KeepPosition keep(handle);
  if (!ReadAllAt(handle, old.data(), old.size(), 0)) return false;
  // Reserve the space first, so that a full disk stops the command before a byte changes.
  if (contents.size() > old.size() && !Resize(handle, contents.size())) {
    Resize(handle, old.size());
    return false;
  }
  if (WriteAllAt(handle, contents.data(), contents.size(), 0) &&
      (contents.size() >= old.size() || Resize(handle, contents.size())) &&
      (!writeThrough_ || FlushFileBuffers(handle))) {
    return true;
  }
  // Put the old bytes back; they fit where they were.
  if (WriteAllAt(handle, old.data(), old.size(), 0) && Resize(handle, old.size())) {
    FlushFileBuffers(handle);
  }
  return false;
}
