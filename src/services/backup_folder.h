#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "services/paths.h"

// What making a copy (make_backup.cpp) asks of a system whose backup folder is a folder of
// files: posix/backups.cpp and windows/backups.cpp give it. The page keeps its copies its own
// way (web/backups.cpp).

// The path of `name` in `folder`.
inline std::string PathInFolder(const std::string& folder, const std::string& name) {
  return folder + kPathSeparator + name;
}

// Whether the plain file at `path` holds exactly `bytes`; never through a link.
bool HoldsExactly(const std::string& path, std::span<const uint8_t> bytes);

// Removes the copy at `path`, if it can.
void RemoveCopy(const std::string& path);

// Runs of MakeBackup in several processes take turns, so that two of them cannot both find no
// copy of the same bytes and make one each. A run that waited in vain goes on all the same: the
// worst it can do then is keep a copy twice.
class BackupFolderLock {
 public:
  explicit BackupFolderLock(const std::string& folder);
  ~BackupFolderLock();  // lets the lock go
  BackupFolderLock(const BackupFolderLock&) = delete;
  BackupFolderLock& operator=(const BackupFolderLock&) = delete;

 private:
  intptr_t handle_ = -1;  // a file descriptor, or a HANDLE
};
