#include "services/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "services/cp932.h"
#include "services/posix/file_io.h"
#include "services/staged_file.h"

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

bool Truncate(int fd, off_t size) { return ftruncate(fd, size) == 0; }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names of a file's extended attributes (its access list among them); nullopt when they
// cannot be listed. A file system without any has none.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
  std::vector<char> list;
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::vector<std::string>{};
      return std::nullopt;
    }
    list.resize(static_cast<size_t>(size));
    const ssize_t got = flistxattr(fd, list.data(), list.size());
    if (got >= 0) {
      list.resize(static_cast<size_t>(got));
      break;
    }
    if (errno != ERANGE) return std::nullopt;  // ERANGE: the list grew meanwhile
  }
  std::vector<std::string> names;
  for (size_t at = 0; at < list.size();) {
    const size_t end =
        std::find(list.begin() + static_cast<std::ptrdiff_t>(at), list.end(), '\0') - list.begin();
    if (end > at) names.emplace_back(list.data() + at, end - at);
    at = end + 1;
  }
  return names;
}

std::optional<std::vector<char>> AttributeValue(int fd, const std::string& name) {
  std::vector<char> value;
  for (;;) {
    const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    value.resize(static_cast<size_t>(size));
    const ssize_t got = fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

// Gives `to` exactly the extended attributes of `from`: the access list, user.* and the rest.
// What a new file got from its folder (a default access list, a security label) and `from`
// lacks is taken away. False when any of it cannot be done.
bool CopyAttributes(int from, int to) {
  const std::optional<std::vector<std::string>> wanted = AttributeNames(from);
  const std::optional<std::vector<std::string>> present = AttributeNames(to);
  if (!wanted || !present) return false;
  for (const std::string& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
        fremovexattr(to, name.c_str()) != 0) {
      return false;
    }
  }
  for (const std::string& name : *wanted) {
    const std::optional<std::vector<char>> value = AttributeValue(from, name);
    if (!value) return false;
    if (AttributeValue(to, name) == value) continue;  // a label the new file got already
    if (fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

// Makes the new file look as `original` does to everyone who uses it: owner and group as the
// file had them (not as the new file got them: a setgid folder gives its own group), access list
// and extended attributes, then the permission bits. False when any of it cannot be had.
bool CopyLooks(int originalFd, const struct stat& original, int newFd) {
  struct stat got {};
  if (fstat(newFd, &got) != 0) return false;
  if ((got.st_uid != original.st_uid || got.st_gid != original.st_gid) &&
      fchown(newFd, original.st_uid, original.st_gid) != 0) {
    return false;
  }
  // The access list sets the group bits as its mask, so the bits come last.
  if (!CopyAttributes(originalFd, newFd) || fchmod(newFd, original.st_mode & 07777) != 0 ||
      fstat(newFd, &got) != 0) {
    return false;
  }
  return got.st_uid == original.st_uid && got.st_gid == original.st_gid &&
         (got.st_mode & 07777) == (original.st_mode & 07777);
}

// A rename that the target's place refuses: a file that is a mount point of its own (a bind
// mount, as containers and sandboxes make), or one on another file system.
bool PlaceRefusesRename(int error) { return error == EBUSY || error == EXDEV; }

// The editor's other processes take this lock on a file before they check and replace it, so
// that none of them replaces what another just wrote. flock, not fcntl: the game under Wine
// takes fcntl locks of its own, which must not stop the editor.
class WriteLock {
 public:
  explicit WriteLock(int fd) : fd_(fd), wait_(LockExclusive(fd)) {}
  ~WriteLock() {
    if (wait_ == LockWait::Held) flock(fd_, LOCK_UN);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // Held, or there is no such lock on this file system; false when another process kept it.
  bool Held() const { return wait_ != LockWait::Busy; }
  // The file it was taken on is closed: the lock went with it.
  void Released() { wait_ = LockWait::Unsupported; }

 private:
  int fd_;
  LockWait wait_;
};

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
  known_.reset();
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
  known_.reset();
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
  if (!ReadAllAt(fd_, contents.bytes.data(), contents.bytes.size(), 0)) {
    contents.bytes.clear();
    return contents;
  }
  // A file that grew meanwhile would be cut short: take only a read that reached its end.
  uint8_t extra = 0;
  if (pread(fd_, &extra, 1, info.st_size) != 0) {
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
  struct stat opened {
  }, now{};
  if (fstat(fd_, &opened) != 0 || stat(realPath_.c_str(), &now) != 0 || !SameFile(opened, now)) {
    return false;
  }
  if (!known_) return true;
  // Another program may have written the file where it is (the game does).
  std::vector<uint8_t> bytes;
  uint8_t extra = 0;
  try {
    bytes.resize(known_->size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return opened.st_size >= 0 && static_cast<size_t>(opened.st_size) == known_->size() &&
         ReadAllAt(fd_, bytes.data(), bytes.size(), 0) &&
         pread(fd_, &extra, 1, static_cast<off_t>(bytes.size())) == 0 && bytes == *known_;
}

ReplaceResult FileHandle::ReplaceContents(std::span<const uint8_t> contents,
                                          const KeepOld& keepOld) {
  if (fd_ < 0) return ReplaceResult::Failed;
  std::vector<uint8_t> written;
  try {
    written.assign(contents.begin(), contents.end());
  } catch (const std::bad_alloc&) {
    return ReplaceResult::Failed;
  }
  WriteLock lock(fd_);
  if (!lock.Held()) return ReplaceResult::Failed;
  // The path must still name the file that was opened, as it was read: one another program put
  // in its place or wrote since is theirs, and one that was deleted is no longer the user's.
  if (!Unchanged()) return ReplaceResult::ChangedMeanwhile;
  if (keepOld && (!known_ || !keepOld(*known_))) return ReplaceResult::NotKept;
  const int lockedFd = fd_;
  Attempt attempt = ReplaceThroughTemporary(contents);
  if (attempt == Attempt::InPlace) {
    attempt = ReplaceInPlace(contents) ? Attempt::Done : Attempt::Failed;
  }
  if (fd_ != lockedFd) lock.Released();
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
  struct stat info {};
  if (fstat(fd_, &info) != 0) return Attempt::Failed;
  // A rename would part the names of a hard-linked file: the others would keep the old bytes.
  if (info.st_nlink != 1) return Attempt::InPlace;
  const size_t slash = realPath_.rfind('/');
  StagedFile staged = StagedFile::Create(FolderOf(realPath_), realPath_.substr(slash + 1));
  // The folder takes no new file, or the new one cannot look as the file did.
  if (!staged.IsOpen() || !CopyLooks(fd_, info, staged.Handle())) return Attempt::InPlace;
  if (!staged.Write(contents)) {
    // A disk too full for a second copy may still take the new bytes where the old ones are.
    const bool full = staged.Error() == ENOSPC || staged.Error() == EDQUOT;
    return full ? Attempt::InPlace : Attempt::Failed;
  }

  switch (staged.Exchange(realPath_)) {
    case StagedFile::Exchanged::Done: {
      // What came out must be the file that was checked; anything else was put there since.
      struct stat out {};
      if (lstat(staged.Path().c_str(), &out) == 0 && SameFile(out, info)) break;
      struct stat ours {};
      if (staged.Exchange(realPath_) != StagedFile::Exchanged::Done ||
          fstat(staged.Handle(), &ours) != 0 || lstat(staged.Path().c_str(), &out) != 0 ||
          !SameFile(out, ours)) {
        staged.Keep();  // never remove what may be another program's file
      }
      return Attempt::ChangedMeanwhile;
    }
    case StagedFile::Exchanged::Unsupported: {
      // Without a swap, a last look just before the rename.
      struct stat now {};
      if (stat(realPath_.c_str(), &now) != 0 || !SameFile(now, info)) {
        return Attempt::ChangedMeanwhile;
      }
      if (!staged.ReplaceTarget(realPath_)) {
        return PlaceRefusesRename(staged.Error()) ? Attempt::InPlace : Attempt::Failed;
      }
      break;
    }
    case StagedFile::Exchanged::Failed:
      return PlaceRefusesRename(staged.Error()) ? Attempt::InPlace : Attempt::Failed;
  }
  close(fd_);
  fd_ = staged.Release();
  return Attempt::Done;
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
  if (!ReadAllAt(fd_, old.data(), old.size(), 0)) return false;
  // Reserve the space first, so that a full disk stops the command before a byte changes.
  if (contents.size() > oldSize) {
    const int reserved = posix_fallocate(fd_, 0, static_cast<off_t>(contents.size()));
    if (reserved != 0) {
      // A reservation that failed may still have grown the file; the old bytes are untouched.
      static_cast<void>(Truncate(fd_, info.st_size));
      return false;
    }
  }
  if (WriteAllAt(fd_, contents, 0) &&
      (contents.size() >= oldSize || Truncate(fd_, static_cast<off_t>(contents.size()))) &&
      (!writeThrough_ || SyncFile(fd_))) {
    return true;
  }
  // Put the old bytes back; they fit where they were.
  if (WriteAllAt(fd_, old, 0) && Truncate(fd_, info.st_size)) {
    SyncFile(fd_);
  } else {
    known_.reset();  // what it holds now is anybody's guess
  }
  return false;
}
