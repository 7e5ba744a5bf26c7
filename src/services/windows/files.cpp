#include "services/files.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "services/staged_file.h"
#include "services/windows/file_io.h"
#include "services/windows/windows_text.h"

// The file service on Windows: CreateFileW with the sharing of the old program (reading and
// writing, not deleting), so that no other program can rename or delete a save while the editor
// holds it.

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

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

bool Resize(HANDLE handle, uint64_t size) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

// The editor's processes take turns to check and replace a file, so that none of them replaces
// what another just wrote: a named mutex per file, named after its path as Windows compares it.
// The file's own handle cannot carry the lock, as Windows renames no file while it is open.
class WriteLock {
 public:
  explicit WriteLock(const std::wstring& path) {
    std::wstring folded = path;
    CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const wchar_t c : folded) hash = (hash ^ static_cast<uint16_t>(c)) * 1099511628211ull;
    wchar_t name[64];
    swprintf(name, 64, L"Local\\tolvane95-edit-write-%016llx",
             static_cast<unsigned long long>(hash));
    mutex_ = CreateMutexW(nullptr, FALSE, name);
    if (mutex_ == nullptr) return;
    // A holder that died lets it go as abandoned; that is the lock all the same.
    const DWORD waited = WaitForSingleObject(mutex_, 10'000);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~WriteLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_ != nullptr) CloseHandle(mutex_);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // Held, or no mutex could be made to hold; false when another process kept it.
  bool Held() const { return held_ || mutex_ == nullptr; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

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
  known_.reset();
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
  known_.reset();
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
  try {
    known_ = contents.bytes;
  } catch (const std::bad_alloc&) {
    contents.bytes.clear();
    return contents;
  }
  contents.status = FileContents::Status::Ok;
  return contents;
}

bool FileHandle::Unchanged() const {
  const std::optional<std::wstring> realPath = Utf8ToWide(realPath_);
  if (!realPath || !StillNames(*realPath, AsHandle(fd_))) return false;
  if (!known_) return true;
  // Another program may have written the file where it is (the game does).
  const HANDLE handle = AsHandle(fd_);
  const std::optional<uint64_t> size = SizeOf(handle);
  if (!size || *size != known_->size()) return false;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(known_->size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  const KeepPosition keep(handle);
  return ReadAllAt(handle, bytes.data(), bytes.size(), 0) && bytes == *known_;
}

ReplaceResult FileHandle::ReplaceContents(std::span<const uint8_t> contents,
                                          const KeepOld& keepOld) {
  if (fd_ == -1) return ReplaceResult::Failed;
  const std::optional<std::wstring> realPath = Utf8ToWide(realPath_);
  if (!realPath) return ReplaceResult::Failed;
  std::vector<uint8_t> written;
  try {
    written.assign(contents.begin(), contents.end());
  } catch (const std::bad_alloc&) {
    return ReplaceResult::Failed;
  }
  const WriteLock lock(*realPath);
  if (!lock.Held()) return ReplaceResult::Failed;
  // The path must still name the file that was opened, as it was read: one another program put
  // in its place or wrote since is theirs.
  if (!Unchanged()) return ReplaceResult::ChangedMeanwhile;
  if (keepOld && (!known_ || !keepOld(*known_))) return ReplaceResult::NotKept;
  Attempt attempt = ReplaceThroughTemporary(contents);
  if (attempt == Attempt::InPlace) {
    attempt = ReplaceInPlace(contents) ? Attempt::Done : Attempt::Failed;
  }
  switch (attempt) {
    case Attempt::Done:
      known_ = std::move(written);
      return ReplaceResult::Replaced;
    case Attempt::ChangedMeanwhile:
      return ReplaceResult::ChangedMeanwhile;
    default:
      return ReplaceResult::Failed;
  }
}

FileHandle::Attempt FileHandle::ReplaceThroughTemporary(std::span<const uint8_t> contents) {
  const std::wstring target = *Utf8ToWide(realPath_);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(AsHandle(fd_), &info)) return Attempt::Failed;
  // A rename would part the names of a hard-linked file: the others would keep the old bytes.
  if (info.nNumberOfLinks != 1) return Attempt::InPlace;
  const size_t slash = realPath_.rfind('\\');
  StagedFile staged = StagedFile::Create(realPath_.substr(0, slash), realPath_.substr(slash + 1));
  if (!staged.IsOpen()) return Attempt::InPlace;  // the folder takes no new file
  const HANDLE temp = reinterpret_cast<HANDLE>(staged.Handle());
  if (!staged.Write(contents)) {
    // A disk too full for a second copy may still take the new bytes where the old ones are.
    return staged.Error() == ENOSPC ? Attempt::InPlace : Attempt::Failed;
  }
  // The replacement looks like the file it replaces: its attributes and when it was made.
  FILE_BASIC_INFO basic{};
  basic.CreationTime.LowPart = info.ftCreationTime.dwLowDateTime;
  basic.CreationTime.HighPart = static_cast<LONG>(info.ftCreationTime.dwHighDateTime);
  constexpr DWORD kSettable = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = info.dwFileAttributes & kSettable;
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  if (!SetFileInformationByHandle(temp, FileBasicInfo, &basic, sizeof basic)) {
    return Attempt::Failed;
  }

  // Windows renames nothing over a file that is open, this handle's own file included. The
  // other editors wait on the lock; a last look catches any other program.
  if (!StillNames(target, AsHandle(fd_))) return Attempt::ChangedMeanwhile;
  CloseHandle(AsHandle(fd_));
  fd_ = -1;
  // A rename, not ReplaceFileW: that would also carry over an access list set on the file alone,
  // but where it fails (Wine's, when another program holds the file) it leaves a temporary file
  // of its own behind in the game's folder.
  const bool replaced = staged.ReplaceTarget(realPath_);
  const HANDLE reopened = OpenForEditing(target, writeThrough_);
  fd_ = reopened == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(reopened);
  if (replaced) {
    if (fd_ != -1) FlushFileBuffers(AsHandle(fd_));  // the rename's own record
    return Attempt::Done;
  }
  // Another program holding the file open (the game) stops a rename but not a write.
  const bool inUse = staged.Error() == EBUSY || staged.Error() == EACCES;
  return inUse && fd_ != -1 ? Attempt::InPlace : Attempt::Failed;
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
  if (WriteAllAt(handle, contents, 0) &&
      (contents.size() >= old.size() || Resize(handle, contents.size())) &&
      (!writeThrough_ || FlushFileBuffers(handle))) {
    return true;
  }
  // Put the old bytes back; they fit where they were.
  if (WriteAllAt(handle, old, 0) && Resize(handle, old.size())) {
    FlushFileBuffers(handle);
  } else {
    known_.reset();  // what it holds now is anybody's guess
  }
  return false;
}
