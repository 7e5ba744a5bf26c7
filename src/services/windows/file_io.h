#pragma once

// What the Windows services share for reading and writing whole files: the errno nearest a
// system error, and positioned reads and writes that go on until all is done.

#include <windows.h>

#include <cstdint>
#include <span>

// The position of a positioned ReadFile or WriteFile.
inline OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

int ErrnoOf(DWORD error);
bool IsDiskFull(DWORD error);

// Exactly `count` bytes at `offset`; false on an error or an early end of the file.
bool ReadAllAt(HANDLE handle, uint8_t* data, size_t count, uint64_t offset);
// All of `bytes` at `offset`; a write that makes no progress is a full disk.
bool WriteAllAt(HANDLE handle, std::span<const uint8_t> bytes, uint64_t offset);
