#include "services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "services/cp932.h"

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

// The file a path names, links resolved: what a replacement must replace.
std::optional<std::string> RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string real(resolved);
  free(resolved);
  return real;
}

bool WriteAllAt(int fd, const uint8_t* data, size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t put = pwrite(fd, data, count, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = ENOSPC;  // no progress: a full device rather than a spin
    if (put <= 0) return false;
    data += put;
    count -= static_cast<size_t>(put);
    offset += put;
  }
  return true;
}

bool ReadAllAt(int fd, uint8_t* data, size_t count) {
  off_t offset = 0;
  while (count > 0) {
    const ssize_t got = pread(fd, data, count, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file shrank under us
    data += got;
    count -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

bool Sync(int fd) {
  int synced;
  do {
    synced = fsync(fd);
  } while (synced != 0 && errno == EINTR);
  return synced == 0;
}

// Makes a rename in `folder` durable. The data is safe either way, so a failure is no failure.
void SyncFolder(const std::string& folder) {
  if (const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
}

bool Truncate(int fd, off_t size) { return ftruncate(fd, size) == 0; }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FileHandle FileHandle::OpenExisting(const AnsiString& path, bool writeThrough) {
  FileHandle file;
  std::string nativePath;
  if (const int refusal = RefusalOf(path, nativePath); refusal != 0) {
    file.error_ = refusal;
    return file;
  }
  // The file itself, so that replacing it later keeps a link a link and reaches its target.
  std::optional<std::string> realPath = RealPath(nativePath);
  if (!realPath) {
    file.error_ = errno;
    return file;
  }
  // O_NONBLOCK only for the open itself, so a FIFO or a device waiting for a peer cannot hang it.
  int fd;
  do {
    fd = open(realPath->c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    file.error_ = errno;
    return file;
  }
  struct stat info {};
  int refusal = 0;
  if (fstat(fd, &info) != 0) {
    refusal = errno;
  } else if (!S_ISREG(info.st_mode)) {
    // A save is a plain file; a device put in its place must never be replaced by one.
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
  file.realPath_ = *std::move(realPath);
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
  realPath_.clear();
}

FileContents FileHandle::ReadAll(uint32_t maxSize) {
  FileContents contents;
  struct stat info {};
  if (fd_ < 0 || fstat(fd_, &info) != 0 || info.st_size < 0) return contents;
  if (static_cast<unsigned long long>(info.st_size) > maxSize) {
    contents.status = FileContents::Status::TooLarge;
    return contents;
  }
  try {
    contents.bytes.resize(static_cast<size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    return contents;
  }
  if (!ReadAllAt(fd_, contents.bytes.data(), contents.bytes.size())) {
    contents.bytes.clear();
    return contents;
  }
  // A file that grew meanwhile would be cut short: take only a read that reached its end.
  uint8_t extra = 0;
  if (pread(fd_, &extra, 1, info.st_size) != 0) {
    contents.bytes.clear();
    return contents;
  }
  contents.status = FileContents::Status::Ok;
  return contents;
}

bool FileHandle::ReplaceContents(std::span<const uint8_t> contents) {
  // The path must still name the file that was opened: one another program put in its place
  // since is theirs, and one that was deleted is no longer the user's save.
  struct stat opened {
  }, now{};
  if (fd_ < 0 || fstat(fd_, &opened) != 0 || stat(realPath_.c_str(), &now) != 0 ||
      !SameFile(opened, now)) {
    return false;
  }
  bool tryInPlace = false;
  if (ReplaceThroughTemporary(contents, tryInPlace)) return true;
  return tryInPlace && ReplaceInPlace(contents);
}

bool FileHandle::ReplaceThroughTemporary(std::span<const uint8_t> contents, bool& tryInPlace) {
  tryInPlace = false;
  struct stat info {};
  if (fstat(fd_, &info) != 0) return false;
  // A rename would part the names of a hard-linked file: the others would keep the old bytes.
  if (info.st_nlink != 1) {
    tryInPlace = true;
    return false;
  }
  const size_t slash = realPath_.rfind('/');
  const std::string folder = slash == 0 ? std::string("/") : realPath_.substr(0, slash);
  std::string tempPath =
      realPath_.substr(0, slash + 1) + "." + realPath_.substr(slash + 1) + ".tolvane-XXXXXX";
  const int tempFd = mkostemp(tempPath.data(), O_CLOEXEC);
  if (tempFd < 0) {
    tryInPlace = true;  // the folder takes no new file
    return false;
  }
  const auto discard = [&] {
    close(tempFd);
    unlink(tempPath.c_str());
    return false;
  };
  // The replacement must look like the file it replaces to everyone else who uses it.
  if ((info.st_uid != geteuid() || info.st_gid != getegid()) &&
      fchown(tempFd, info.st_uid, info.st_gid) != 0) {
    tryInPlace = true;
    return discard();
  }
  if (fchmod(tempFd, info.st_mode & 07777) != 0) {
    tryInPlace = true;
    return discard();
  }
  if (!WriteAllAt(tempFd, contents.data(), contents.size(), 0) || !Sync(tempFd)) {
    // A disk too full for a second copy may still take the new bytes where the old ones are.
    tryInPlace = errno == ENOSPC || errno == EDQUOT;
    return discard();
  }
  // Nothing may have put another file at the path since it was opened.
  struct stat now {};
  if (stat(realPath_.c_str(), &now) != 0 || !SameFile(now, info)) return discard();
  if (rename(tempPath.c_str(), realPath_.c_str()) != 0) return discard();
  SyncFolder(folder);
  close(fd_);
  fd_ = tempFd;
  return true;
}

bool FileHandle::ReplaceInPlace(std::span<const uint8_t> contents) {
  struct stat info {};
  if (fstat(fd_, &info) != 0 || info.st_size < 0) return false;
  const auto oldSize = static_cast<size_t>(info.st_size);
  std::vector<uint8_t> old;
  try {
    old.resize(oldSize);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!ReadAllAt(fd_, old.data(), old.size())) return false;
  // Reserve the space first, so that a full disk stops the command before a byte changes.
  if (contents.size() > oldSize) {
    const int reserved = posix_fallocate(fd_, 0, static_cast<off_t>(contents.size()));
    if (reserved != 0) {
      // A reservation that failed may still have grown the file; the old bytes are untouched.
      static_cast<void>(Truncate(fd_, info.st_size));
      return false;
    }
  }
  if (WriteAllAt(fd_, contents.data(), contents.size(), 0) &&
      (contents.size() >= oldSize || Truncate(fd_, static_cast<off_t>(contents.size()))) &&
      (!writeThrough_ || Sync(fd_))) {
    return true;
  }
  // Put the old bytes back; they fit where they were.
  if (WriteAllAt(fd_, old.data(), old.size(), 0) && Truncate(fd_, info.st_size)) Sync(fd_);
  return false;
}
