#include "services/staged_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "services/posix/file_io.h"

StagedFile StagedFile::Create(const std::string& folder, const std::string& name) {
  StagedFile staged;
  std::string path = folder + (folder.ends_with('/') ? "." : "/.") + name + ".tolvane-XXXXXX";
  // mkostemp makes it 0600: nobody else sees the new contents before their owner and mode are
  // those of the file they replace.
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    staged.error_ = errno;
    return staged;
  }
  staged.handle_ = fd;
  staged.path_ = std::move(path);
  return staged;
}

void StagedFile::Discard() {
  if (handle_ != kNoHandle) close(handle_);
  handle_ = kNoHandle;
  if (!named_ && !kept_ && !path_.empty()) unlink(path_.c_str());
  named_ = true;
}

bool StagedFile::Write(std::span<const uint8_t> bytes) {
  if (handle_ == kNoHandle) return false;
  if (!WriteAllAt(handle_, bytes, 0) || !SyncFile(handle_)) {
    error_ = errno;
    return false;
  }
  return true;
}

bool StagedFile::ReplaceTarget(const std::string& target) {
  if (named_ || rename(path_.c_str(), target.c_str()) != 0) {
    error_ = named_ ? ENOENT : errno;
    return false;
  }
  named_ = true;
  SyncFolder(FolderOf(target));
  return true;
}

StagedFile::Exchanged StagedFile::Exchange(const std::string& target) {
  if (named_) {
    error_ = ENOENT;
    return Exchanged::Failed;
  }
  if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
    error_ = errno;
    // Older kernels and some file systems (NFS, FUSE, overlays) cannot swap two names.
    const bool unsupported = errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
    return unsupported ? Exchanged::Unsupported : Exchanged::Failed;
  }
  SyncFolder(FolderOf(target));
  return Exchanged::Done;
}

bool StagedFile::PublishAs(const std::string& path) {
  if (named_) {
    error_ = ENOENT;
    return false;
  }
  // Neither a link nor a no-replace rename ever replaces a file another run put there meanwhile.
  bool published = link(path_.c_str(), path.c_str()) == 0;
  if (published) {
    unlink(path_.c_str());
  } else if (errno != EEXIST) {
    // A file system without hard links.
    published = renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
    if (!published && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
      if (access(path.c_str(), F_OK) == 0) {
        errno = EEXIST;
      } else {
        published = errno == ENOENT && rename(path_.c_str(), path.c_str()) == 0;
      }
    }
  }
  if (!published) {
    error_ = errno;
    return false;
  }
  named_ = true;
  SyncFolder(FolderOf(path));
  return true;
}
