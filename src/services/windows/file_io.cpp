#include "services/windows/file_io.h"

#include <cerrno>

namespace {

constexpr DWORD kChunk = 1 << 20;

}  // namespace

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
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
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

bool WriteAllAt(HANDLE handle, std::span<const uint8_t> bytes, uint64_t offset) {
  while (!bytes.empty()) {
    OVERLAPPED at = At(offset);
    DWORD put = 0;
    const DWORD ask = bytes.size() < kChunk ? static_cast<DWORD>(bytes.size()) : kChunk;
    if (!WriteFile(handle, bytes.data(), ask, &put, &at)) return false;
    if (put == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    bytes = bytes.subspan(put);
    offset += put;
  }
  return true;
}
