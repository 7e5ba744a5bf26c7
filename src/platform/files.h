#pragma once

#include <cstdint>
#include <optional>

#include "platform/ansi_string.h"

// The stand-in for CreateFileA / GetFileSize / ReadFile / WriteFile / SetFilePointer /
// CloseHandle on the one kind of file the program opens: an existing save, read and written
// in place.
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens an existing file for reading and writing (like CreateFileA with
  // GENERIC_READ|GENERIC_WRITE, OPEN_EXISTING): never creates, never truncates. `path` is code
  // page 932, converted to UTF-8 for the OS. Refused: an empty path, one that is not valid code
  // page 932 or holds '?', '*' or a NUL byte, a missing file, a directory, a FIFO, socket or
  // block device, and a file whose mode has no write bit for anyone (read-only, as on Windows,
  // also for root).
  static FileHandle OpenExisting(const AnsiString& path, bool writeThrough = false);

  bool IsOpen() const { return fd_ >= 0; }
  // errno of the failed open, 0 when open.
  int Error() const { return error_; }

  // Like GetFileSize; nullopt on failure, also for sizes of 0xFFFFFFFF bytes and more.
  std::optional<uint32_t> Size() const;
  // From the current position; short reads are retried until `count`, end of file or an error.
  bool Read(void* buffer, uint32_t count, uint32_t& bytesRead);
  // At the current position; short writes are retried. With write-through the data is on disk
  // before this returns, and a failed sync is a failed write.
  bool Write(const void* data, uint32_t count, uint32_t& bytesWritten);
  bool SeekToStart();
  void Close();

 private:
  int fd_ = -1;
  int error_ = 0;
  bool writeThrough_ = false;
};
