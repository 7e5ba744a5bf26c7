#include "services/backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>

#include "services/backup_stamps.h"
#include "services/folders.h"

namespace {

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(put));
  }
  return true;
}

bool SameBytes(const std::string& path, std::span<const uint8_t> bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<uint64_t>(info.st_size) == bytes.size();
  uint8_t chunk[65536];
  size_t at = 0;
  while (same && at < bytes.size()) {
    const ssize_t got = read(fd, chunk, std::min(sizeof chunk, bytes.size() - at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      same = false;
      break;
    }
    same = std::equal(chunk, chunk + got, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    at += static_cast<size_t>(got);
  }
  close(fd);
  return same;
}

}  // namespace

std::string BackupFolder() {
  const char* stateHome = getenv("XDG_STATE_HOME");
  std::string folder;
  if (stateHome != nullptr && stateHome[0] == '/') {
    folder = stateHome;
  } else {
    const std::string home = HomeDirectory();
    if (home.empty()) return {};
    folder = home + "/.local/state";
  }
  return folder + "/tolvane95-edit/backups";
}

std::vector<Backup> ListBackups(const std::optional<std::string>& fileName) {
  std::vector<Backup> backups;
  const std::string folder = BackupFolder();
  if (folder.empty()) return backups;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return backups;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;  // also our own hidden temporary files
    Backup backup{folder + "/" + name, name.substr(0, dot), name.substr(dot + 1), 0};
    if (!ParseBackupStamp(backup.stamp) || (fileName && backup.fileName != *fileName)) continue;
    struct stat info {};
    if (lstat(backup.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    backup.size = static_cast<uint64_t>(info.st_size);
    backups.push_back(std::move(backup));
  }
  std::sort(backups.begin(), backups.end(), NewerBackup);
  return backups;
}

bool MakeBackup(const std::string& fileName, std::span<const uint8_t> bytes) {
  const std::string folder = BackupFolder();
  if (folder.empty() || fileName.empty() || fileName.find('/') != std::string::npos ||
      !MakePrivateFolders(folder)) {
    return false;
  }
  std::vector<Backup> kept = ListBackups(fileName);
  if (!kept.empty() && SameBytes(kept.front().path, bytes)) return true;

  // Written whole under a hidden name first, so that no half copy ever looks like a backup.
  std::string tempPath = folder + "/.backup-XXXXXX";
  const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  const std::string now = BackupStampNow();
  unsigned long number = NextBackupNumber(kept, now);
  // link() never replaces a copy that another run made meanwhile.
  for (unsigned tries = 0; ok; ++tries, ++number) {
    const std::string stamp = BackupStamp(now, number);
    const std::string path = folder + "/" + fileName + "." + stamp;
    if (link(tempPath.c_str(), path.c_str()) == 0) break;
    // A file system without hard links: the name is free, so a rename cannot replace a copy.
    if (errno != EEXIST && access(path.c_str(), F_OK) != 0 && errno == ENOENT &&
        rename(tempPath.c_str(), path.c_str()) == 0) {
      break;
    }
    if (tries > 1000) ok = false;
  }
  unlink(tempPath.c_str());
  if (!ok) return false;

  kept = ListBackups(fileName);
  for (size_t i = kBackupsKept; i < kept.size(); ++i) unlink(kept[i].path.c_str());
  return true;
}

std::optional<std::vector<uint8_t>> ReadBackupCopy(const std::string& path, uint64_t maxSize) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::vector<uint8_t>> bytes;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
      static_cast<uint64_t>(info.st_size) <= maxSize) {
    bytes.emplace(static_cast<size_t>(info.st_size));
    size_t at = 0;
    while (at < bytes->size()) {
      const ssize_t got = read(fd, bytes->data() + at, bytes->size() - at);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      at += static_cast<size_t>(got);
    }
    if (at != bytes->size()) bytes.reset();
  }
  close(fd);
  return bytes;
}
