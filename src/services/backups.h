#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Copies of files as they were before the editor changed them, so that one wrong click can be
// undone: $XDG_STATE_HOME/tolvane95-edit/backups (default ~/.local/state), one file per copy,
// named after the file and the local time ("Flag01.20261213-153000", "-2" and on for a second
// copy within the same second), the newest kBackupsKept per file name kept. Nothing is ever
// written beside the file itself. On Windows the folder is %LOCALAPPDATA%\tolvane95-edit\backups.

inline constexpr size_t kBackupsKept = 20;

struct Backup {
  std::string path;      // full path of the copy
  std::string fileName;  // the name of the file it was taken from
  std::string stamp;     // "20261213-153000", with "-2" and on for later copies of that second
  uint64_t size = 0;
};

// Where the copies live; empty when no folder can be named (no home folder).
std::string BackupFolder();

// Keeps `bytes`, the current contents of the file called `fileName` (a base name in the file
// system's own encoding), before that file is changed. A copy identical to the newest one kept
// for that name is not made twice. False when the copy could not be made whole.
bool MakeBackup(const std::string& fileName, std::span<const uint8_t> bytes);

// The copies kept, newest first; only those of `fileName` when given.
std::vector<Backup> ListBackups(const std::optional<std::string>& fileName = std::nullopt);

// The bytes of the copy at `path` (a Backup::path), read whole; nullopt when it is missing, not a
// plain file, cannot be read whole or holds more than `maxSize` bytes.
std::optional<std::vector<uint8_t>> ReadBackupCopy(const std::string& path, uint64_t maxSize);
