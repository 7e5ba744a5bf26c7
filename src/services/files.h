#pragma once

#include <cstdint>
#include <functional>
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

// What ReplaceContents did.
enum class ReplaceResult {
  Replaced,
  Failed,            // nothing changed: a full disk, a size limit, an I/O error, no right to
  ChangedMeanwhile,  // another program changed, replaced or removed the file since it was read;
                     // it is left as that program left it
  NotKept,           // nothing changed: the old contents could not be kept first (KeepOld)
};

// Called by ReplaceContents with the bytes the file holds, just before they are replaced; false
// stops the replacement. Where the editor keeps its backup of them.
using KeepOld = std::function<bool(std::span<const uint8_t> held)>;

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
        writeThrough_(other.writeThrough_),
        known_(std::move(other.known_)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Close();
      realPath_ = std::move(other.realPath_);
      fd_ = std::exchange(other.fd_, -1);
      error_ = std::exchange(other.error_, 0);
      writeThrough_ = other.writeThrough_;
      known_ = std::move(other.known_);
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
  // The new bytes go to a temporary file beside the real file, which then takes its place
  // looking as the file did: its permission bits, owner and group, and on POSIX its access
  // list and every other extended attribute. Where that cannot be done (the folder takes no new
  // file, the file has further hard links, is a mount point of its own or has an owner,
  // group or attribute that cannot be given to a new file), the file is rewritten in place after
  // its space is reserved, and its old bytes are put back if the write fails.
  // No update is lost: the file must still be the one opened and, when ReadAll read it, still
  // hold what it gave; the editor's other processes wait for each other here, and a file
  // another program puts in its place meanwhile is found and left there (where the file system
  // can swap two names in one step). Afterwards the handle reads the new contents.
  // `keepOld`, when given, is called with the old contents after that check, while the other
  // processes still wait: what it keeps is what the file held just before the change, and a
  // command that finds the file changed keeps nothing. It needs ReadAll to have read the file.
  ReplaceResult ReplaceContents(std::span<const uint8_t> contents, const KeepOld& keepOld = {});

 private:
  enum class Attempt { Done, Failed, ChangedMeanwhile, InPlace };
  Attempt ReplaceThroughTemporary(std::span<const uint8_t> contents);
  bool ReplaceInPlace(std::span<const uint8_t> contents);
  // Whether the path still names the file opened, holding what ReadAll gave.
  bool Unchanged() const;

  std::string realPath_;  // the file itself, links resolved
#ifdef _WIN32
  using NativeHandle = intptr_t;  // a HANDLE; INVALID_HANDLE_VALUE is -1
#else
  using NativeHandle = int;  // a file descriptor
#endif
  NativeHandle fd_ = -1;
  int error_ = 0;
  bool writeThrough_ = false;
  // What the file held when ReadAll read it or ReplaceContents wrote it; nullopt when unknown.
  std::optional<std::vector<uint8_t>> known_;
};
