#include "services/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace {

// A folder only this user can write to, so nobody else can plant or hold our lock file.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The per-user folder in the temp folder, made on first use.
std::optional<std::string> TempLockFolder(const std::string& temp) {
  const std::string folder = temp + "/tolvane95-edit-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  // Someone else may have made it first, as a symlink or with their own ownership.
  if (!IsPrivateFolder(folder)) return std::nullopt;
  return folder;
}

enum class LockResult { Acquired, HeldElsewhere, Unusable };

LockResult LockIn(const std::string& folder, const std::string& fileName) {
  const std::string path = folder + "/" + fileName + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) return LockResult::Unusable;
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const bool heldElsewhere = errno == EWOULDBLOCK;
    close(fd);
    return heldElsewhere ? LockResult::HeldElsewhere : LockResult::Unusable;
  }
  // Deliberately never closed: the lock lives exactly as long as the process.
  return LockResult::Acquired;
}

}  // namespace

bool AcquireInstanceLock(const std::string& name, const Places& places) {
  std::string fileName = name;
  for (char& c : fileName) {
    if (c == '/' || c == '\0') c = '_';  // a mutex name may hold characters a file name cannot
  }
  // A runtime folder that is missing, not ours or not writable must not leave the program
  // unlocked while the temp folder could still hold the lock.
  if (!places.runtimeFolder.empty() && IsPrivateFolder(places.runtimeFolder)) {
    const LockResult result = LockIn(places.runtimeFolder, fileName);
    if (result != LockResult::Unusable) return result == LockResult::Acquired;
  }
  const std::optional<std::string> folder = TempLockFolder(places.tempFolder);
  if (!folder) return true;
  return LockIn(*folder, fileName) != LockResult::HeldElsewhere;
}
