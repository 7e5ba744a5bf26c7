#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/cp932.h"

namespace {

int RefusalOf(const AnsiString& path, std::string& nativePath) {
  if (path.empty()) return ENOENT;
  std::optional<std::string> utf8 = Cp932ToUtf8Strict(path);
  if (!utf8) return EILSEQ;
  // An unrepresentable name picked in a dialog arrives with '?' in it; it must not open a
  // different file. NUL would cut the path short for the OS.
  if (utf8->find_first_of(std::string_view("?*\0", 3)) != std::string::npos) return EINVAL;
  nativePath = *std::move(utf8);
  return 0;
}

}  // namespace

FileHandle::~FileHandle() { Close(); }

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      error_(std::exchange(other.error_, 0)),
      writeThrough_(other.writeThrough_) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::exchange(other.error_, 0);
    writeThrough_ = other.writeThrough_;
  }
  return *this;
}

FileHandle FileHandle::OpenExisting(const AnsiString& path, bool writeThrough) {
  FileHandle file;
  std::string nativePath;
  if (const int refusal = RefusalOf(path, nativePath); refusal != 0) {
    file.error_ = refusal;
    return file;
  }
  // O_NONBLOCK only for the open itself, so a FIFO or a device waiting for a peer cannot hang it.
  int fd;
  do {
    fd = open(nativePath.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    file.error_ = errno;
    return file;
  }
  struct stat info {};
  int refusal = 0;
  if (fstat(fd, &info) != 0) {
    refusal = errno;
  } else if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) {
    // A save is a plain file; character devices stay allowed so /dev/full can stand in for a
    // full disk.
    refusal = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  } else if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    refusal = EACCES;  // Windows' read-only attribute, which binds root too
  } else if (const int flags = fcntl(fd, F_GETFL);
             flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    refusal = errno;
  }
  if (refusal != 0) {
    close(fd);
    file.error_ = refusal;
    return file;
  }
  file.fd_ = fd;
  file.writeThrough_ = writeThrough;
  return file;
}

std::optional<uint32_t> FileHandle::Size() const {
  struct stat info {};
  if (fd_ < 0 || fstat(fd_, &info) != 0 || info.st_size < 0) return std::nullopt;
  // GetFileSize cannot tell 0xFFFFFFFF from its failure value, so that size fails too.
  if (static_cast<unsigned long long>(info.st_size) >= 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<uint32_t>(info.st_size);
}

bool FileHandle::Read(void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  if (fd_ < 0) return false;
  auto* out = static_cast<char*>(buffer);
  while (bytesRead < count) {
    const ssize_t got = read(fd_, out + bytesRead, count - bytesRead);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;  // end of file
    bytesRead += static_cast<uint32_t>(got);
  }
  return true;
}

bool FileHandle::Write(const void* data, uint32_t count, uint32_t& bytesWritten) {
  bytesWritten = 0;
  if (fd_ < 0) return false;
  const auto* in = static_cast<const char*>(data);
  while (bytesWritten < count) {
    const ssize_t put = write(fd_, in + bytesWritten, count - bytesWritten);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (put == 0) return false;  // no progress: treat as a full device rather than spin
    bytesWritten += static_cast<uint32_t>(put);
  }
  if (writeThrough_ && count > 0) {
    int synced;
    do {
      synced = fdatasync(fd_);
    } while (synced != 0 && errno == EINTR);
    if (synced != 0) return false;
  }
  return true;
}

bool FileHandle::SeekToStart() { return fd_ >= 0 && lseek(fd_, 0, SEEK_SET) == 0; }

void FileHandle::Close() {
  // Not retried on EINTR: on Linux the descriptor is gone either way.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  error_ = 0;
}
