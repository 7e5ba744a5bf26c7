#include "services/backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "services/backup_folder.h"
#include "services/backup_stamps.h"
#include "services/posix/file_io.h"

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool HoldsExactly(const std::string& path, std::span<const uint8_t> bytes) {
  const Descriptor fd(
      open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (fd.Get() < 0) return false;
  const CappedRead kept = ReadToEnd(fd.Get(), bytes.size());
  return kept.status == CappedRead::Status::Ok &&
         std::equal(kept.bytes.begin(), kept.bytes.end(), bytes.begin(), bytes.end());
}

void RemoveCopy(const std::string& path) { unlink(path.c_str()); }

BackupFolderLock::BackupFolderLock(const std::string& folder)
    : handle_(open(PathInFolder(folder, ".lock").c_str(),
                   O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600)) {
  if (handle_ >= 0) LockExclusive(static_cast<int>(handle_));
}

BackupFolderLock::~BackupFolderLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

std::vector<Backup> ListBackups(const std::string& folder,
                                const std::optional<std::string>& fileName) {
  std::vector<Backup> backups;
  if (folder.empty()) return backups;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return backups;
  while (const dirent* entry = readdir(dir.get())) {
    std::optional<std::pair<std::string, BackupStamp>> parsed = ParseBackupName(entry->d_name);
    if (!parsed || (fileName && parsed->first != *fileName)) continue;
    Backup backup{PathInFolder(folder, entry->d_name), entry->d_name, std::move(parsed->first),
                  std::move(parsed->second), 0};
    struct stat info {};
    if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    backup.size = static_cast<uint64_t>(info.st_size);
    backups.push_back(std::move(backup));
  }
  std::sort(backups.begin(), backups.end(), NewerBackup);
  return backups;
}

BackupCopy ReadBackupCopy(const std::string& folder, const std::string& pathOrName,
                          uint64_t maxSize) {
  BackupCopy copy;
  if (folder.empty()) return copy;
  const Descriptor folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.Get() < 0) return copy;
  // No way out of the folder or back into it: the path must name it plainly.
  if (pathOrName == ".." || pathOrName.starts_with("../") || pathOrName.ends_with("/..") ||
      pathOrName.find("/../") != std::string::npos) {
    return copy;
  }
  std::string name = pathOrName;
  if (const size_t slash = pathOrName.rfind('/'); slash != std::string::npos) {
    // A path must lead into this very folder, by whatever way.
    const std::string given = slash == 0 ? std::string("/") : pathOrName.substr(0, slash);
    struct stat givenFolder {
    }, backupFolder{};
    if (stat(given.c_str(), &givenFolder) != 0 || fstat(folderFd.Get(), &backupFolder) != 0 ||
        givenFolder.st_dev != backupFolder.st_dev || givenFolder.st_ino != backupFolder.st_ino) {
      return copy;
    }
    name = pathOrName.substr(slash + 1);
  }
  const std::optional<std::pair<std::string, BackupStamp>> parsed = ParseBackupName(name);
  if (!parsed || name.find('\0') != std::string::npos) return copy;
  const Descriptor fd(openat(folderFd.Get(), name.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  struct stat info {};
  if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd.Get() < 0 && errno != ENOENT && errno != ELOOP && errno != ENOTDIR) {
      copy.status = BackupCopy::Status::Unreadable;
    }
    return copy;
  }
  CappedRead read = ReadToEnd(fd.Get(), maxSize);
  switch (read.status) {
    case CappedRead::Status::Ok:
      copy.status = BackupCopy::Status::Ok;
      copy.fileName = parsed->first;
      copy.bytes = std::move(read.bytes);
      break;
    case CappedRead::Status::TooLarge:
      copy.status = BackupCopy::Status::TooLarge;
      break;
    case CappedRead::Status::Failed:
      copy.status = BackupCopy::Status::Unreadable;
      break;
  }
  return copy;
}
