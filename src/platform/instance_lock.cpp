#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace {

// A folder only this user can write to, so nobody else can plant or hold our lock file.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::string> LockFolder() {
  if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    return std::string(runtime);
  }
  const char* temp = getenv("TMPDIR");
  std::string folder = temp != nullptr && temp[0] == '/' ? temp : "/tmp";
  folder += "/tolvane95-edit-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  // Someone else may have made it first, as a symlink or with their own ownership.
  if (!IsPrivateFolder(folder)) return std::nullopt;
  return folder;
}

}  // namespace

bool AcquireInstanceLock(const std::string& name) {
  const std::optional<std::string> folder = LockFolder();
  if (!folder) return true;
  std::string fileName = name;
  for (char& c : fileName) {
    if (c == '/' || c == '\0') c = '_';  // a mutex name may hold characters a file name cannot
  }
  const std::string path = *folder + "/" + fileName + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) return true;
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const bool heldElsewhere = errno == EWOULDBLOCK;
    close(fd);
    return !heldElsewhere;
  }
  // Deliberately never closed: the lock lives exactly as long as the process.
  return true;
}
