#include "services/staged_file.h"

#include <windows.h>

#include <cerrno>
#include <random>

#include "services/windows/file_io.h"
#include "services/windows/windows_text.h"

// The staged file on Windows: a hidden file made with CREATE_NEW under a random name, which
// Windows renames only once it is closed.

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// ".Flag01.tolvane-1a2b3c4d" in `folder`.
std::wstring HiddenName(const std::wstring& folder, const std::wstring& name) {
  static thread_local std::mt19937 random{std::random_device{}()};
  wchar_t suffix[16];
  swprintf(suffix, 16, L"%08lx", static_cast<unsigned long>(random()));
  const bool separated = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
  return folder + (separated ? L"." : L"\\.") + name + L".tolvane-" + suffix;
}

}  // namespace

StagedFile StagedFile::Create(const std::string& folder, const std::string& name) {
  StagedFile staged;
  const std::optional<std::wstring> wideFolder = Utf8ToWide(folder);
  const std::optional<std::wstring> wideName = Utf8ToWide(name);
  if (!wideFolder || !wideName) {
    staged.error_ = EILSEQ;
    return staged;
  }
  for (int tries = 0; tries < 100; ++tries) {
    const std::wstring path = HiddenName(*wideFolder, *wideName);
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      staged.handle_ = reinterpret_cast<intptr_t>(handle);
      staged.path_ = WideToUtf8(path);
      return staged;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  staged.error_ = ErrnoOf(GetLastError());
  return staged;
}

void StagedFile::Discard() {
  if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
  handle_ = kNoHandle;
  if (!named_ && !kept_ && !path_.empty()) {
    if (const std::optional<std::wstring> path = Utf8ToWide(path_)) DeleteFileW(path->c_str());
  }
  named_ = true;
}

bool StagedFile::Write(std::span<const uint8_t> bytes) {
  if (handle_ == kNoHandle) return false;
  if (!WriteAllAt(AsHandle(handle_), bytes, 0) || !FlushFileBuffers(AsHandle(handle_))) {
    error_ = ErrnoOf(GetLastError());
    return false;
  }
  return true;
}

namespace {

// Windows renames no file that is open without sharing its deletion, this one included.
bool CloseAndMove(intptr_t& handle, const std::string& from, const std::string& to, DWORD flags,
                  int& error) {
  if (handle != StagedFile::kNoHandle) CloseHandle(AsHandle(handle));
  handle = StagedFile::kNoHandle;
  const std::optional<std::wstring> wideFrom = Utf8ToWide(from);
  const std::optional<std::wstring> wideTo = Utf8ToWide(to);
  if (!wideFrom || !wideTo) {
    error = EILSEQ;
    return false;
  }
  if (MoveFileExW(wideFrom->c_str(), wideTo->c_str(), flags | MOVEFILE_WRITE_THROUGH)) return true;
  error = ErrnoOf(GetLastError());
  return false;
}

}  // namespace

bool StagedFile::ReplaceTarget(const std::string& target) {
  if (named_) return false;
  named_ = CloseAndMove(handle_, path_, target, MOVEFILE_REPLACE_EXISTING, error_);
  return named_;
}

bool StagedFile::PublishAs(const std::string& path) {
  if (named_) return false;
  // A copy is an ordinary file under its own name, not a hidden one.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (handle_ != kNoHandle) {
    SetFileInformationByHandle(AsHandle(handle_), FileBasicInfo, &basic, sizeof basic);
  }
  // Without MOVEFILE_REPLACE_EXISTING, never over a copy another run made meanwhile.
  named_ = CloseAndMove(handle_, path_, path, 0, error_);
  return named_;
}
