#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "services/ansi_string.h"

// The stand-in for CreateFileA / GetFileSize / ReadFile / WriteFile / SetFilePointer /
// CloseHandle on the one kind of file the program opens: an existing save or flag file. The
// commands replace a file's contents only through ReplaceContents, which never leaves a file
// half written.

// What ReadAll found.
struct FileContents {
  enum class Status { Ok, TooLarge, Failed };
  Status status = Status::Failed;
  std::vector<uint8_t> bytes;  // the whole file when Ok, empty otherwise
};
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle() { Close(); }
  FileHandle(FileHandle&& other) noexcept
      : realPath_(std::move(other.realPath_)),
        fd_(std::exchange(other.fd_, -1)),
        error_(std::exchange(other.error_, 0)),
        writeThrough_(other.writeThrough_) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Close();
      realPath_ = std::move(other.realPath_);
      fd_ = std::exchange(other.fd_, -1);
      error_ = std::exchange(other.error_, 0);
      writeThrough_ = other.writeThrough_;
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens an existing file for reading and writing (like CreateFileA with
  // GENERIC_READ|GENERIC_WRITE, OPEN_EXISTING): never creates, never truncates. `path` is code
  // page 932, converted to UTF-8 for the OS. A symbolic link is followed to the file it names,
  // which is what a later ReplaceContents replaces; the link stays a link. Refused: an empty
  // path, one that is not valid code page 932 or holds '?', '*' or a NUL byte, a missing file,
  // anything but a regular file (a directory, FIFO, socket or device), and a file whose mode has
  // no write bit for anyone (read-only, as on Windows, also for root). On Windows
  // (windows/files.cpp): UTF-16, device names refused unopened, the read-only attribute refused
  // whoever asks.
  static FileHandle OpenExisting(const AnsiString& path, bool writeThrough = false);

  bool IsOpen() const { return fd_ >= 0; }
  // errno of the failed open (on Windows, the errno nearest the system's error), 0 when open.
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

  // The whole file from its start, without reading anything when it holds more than `maxSize`
  // bytes. An allocation failure is a failed read.
  FileContents ReadAll(uint32_t maxSize);

  // Makes `contents` the file's whole contents, all or nothing: on any failure (a full disk, a
  // size limit, an I/O error, the process killed half-way) the file keeps exactly its old bytes.
  // The new bytes go to a temporary file beside the real file, which then takes its place with
  // the same permission bits (and owner, where that can be kept). Where that cannot be done (the
  // folder takes no new file, the file has further hard links or an owner that cannot be kept),
  // the file is rewritten in place after its space is reserved, and its old bytes are put back
  // if the write fails. Afterwards the handle reads the new contents.
  bool ReplaceContents(std::span<const uint8_t> contents);

 private:
  bool ReplaceThroughTemporary(std::span<const uint8_t> contents, bool& tryInPlace);
  bool ReplaceInPlace(std::span<const uint8_t> contents);

  std::string realPath_;  // the file itself, links resolved
#ifdef _WIN32
  using NativeHandle = intptr_t;  // a HANDLE; INVALID_HANDLE_VALUE is -1
#else
  using NativeHandle = int;  // a file descriptor
#endif
  NativeHandle fd_ = -1;
  int error_ = 0;
  bool writeThrough_ = false;
};
