#include "services/posix/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

bool WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t put = pwrite(fd, bytes.data(), bytes.size(), offset);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = ENOSPC;  // no progress: a full device rather than a spin
    if (put <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(put));
    offset += put;
  }
  return true;
}

bool ReadAllAt(int fd, uint8_t* data, size_t count, off_t offset) {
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

bool SyncFile(int fd) {
  int synced;
  do {
    synced = fsync(fd);
  } while (synced != 0 && errno == EINTR);
  return synced == 0;
}

void SyncFolder(const std::string& folder) {
  if (const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

CappedRead ReadToEnd(int fd, uint64_t maxSize) {
  CappedRead read;
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size < 0) return read;
  if (static_cast<uint64_t>(info.st_size) > maxSize) {
    read.status = CappedRead::Status::TooLarge;
    return read;
  }
  try {
    // The size is a first guess; one byte more shows whether the file ends there.
    read.bytes.resize(static_cast<size_t>(info.st_size) + 1);
    size_t at = 0;
    off_t offset = 0;
    for (;;) {
      if (at == read.bytes.size()) {
        if (read.bytes.size() > maxSize) {
          read.bytes.clear();
          read.status = CappedRead::Status::TooLarge;
          return read;
        }
        read.bytes.resize(std::min<uint64_t>(read.bytes.size() * 2, maxSize + 1));
      }
      const ssize_t got = pread(fd, read.bytes.data() + at, read.bytes.size() - at, offset);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        read.bytes.clear();
        return read;
      }
      if (got == 0) break;
      at += static_cast<size_t>(got);
      offset += got;
    }
    read.bytes.resize(at);
  } catch (const std::bad_alloc&) {
    read.bytes.clear();
    return read;
  }
  read.status = CappedRead::Status::Ok;
  return read;
}

LockWait LockExclusive(int fd) {
  constexpr int kWaits = 1000;  // of ten milliseconds each
  for (int waited = 0;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockWait::Held;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockWait::Unsupported;
    if (++waited > kWaits) return LockWait::Busy;
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
}
