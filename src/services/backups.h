#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Copies of files as they were before the editor changed them, so that one wrong click can be
// undone. They live in one folder (Places::backupFolder), one file per copy, named after the
// file, the copy's number among that file's copies and the time (backup_stamps.h); the newest
// kBackupsKept per file name are kept. Nothing is ever written beside the file itself. On
// Windows a file name is matched without regard to case, as Windows compares names.

inline constexpr size_t kBackupsKept = 20;

// When a copy was made, and its place in the order.
struct BackupStamp {
  uint64_t sequence = 0;     // counts the copies of a name from 1; 0 for a copy named by time alone
  std::string time;          // UTC "20261213T063000Z"; local "20261213-153000" when unnumbered
  unsigned long number = 1;  // unnumbered copies: 2 and on for later copies of the same second
};

struct Backup {
  std::string path;      // full path of the copy
  std::string name;      // its name in the folder
  std::string fileName;  // the name of the file it was taken from
  BackupStamp stamp;
  uint64_t size = 0;
};

// Keeps `bytes`, the current contents of the file called `fileName` (a base name in the file
// system's own encoding), in `folder` before that file is changed. A copy identical to the
// newest one kept for that name is not made twice, also when two commands do this at once; the
// copy just made is never the one that gives way to the newest kBackupsKept. False when the
// copy could not be made whole (no folder, a full disk, a folder that takes no file).
bool MakeBackup(const std::string& folder, const std::string& fileName,
                std::span<const uint8_t> bytes);

// The copies kept in `folder`, newest first; only those of `fileName` when given. Plain files
// only: a link or a folder there is no copy.
std::vector<Backup> ListBackups(const std::string& folder,
                                const std::optional<std::string>& fileName = std::nullopt);

struct BackupCopy {
  enum class Status {
    Ok,
    NotABackup,  // not a plain file directly in the folder with a copy's name: missing, a link,
                 // a folder, elsewhere
    TooLarge,    // more than the size asked for
    Unreadable,  // an error while reading
  };
  Status status = Status::NotABackup;
  std::string fileName;  // the name of the file the copy was taken from
  std::vector<uint8_t> bytes;
};

// The copy that `pathOrName` names: a name as ListBackups gives it, or a path to it, which must
// lead to a file directly in `folder` (the folder may be reached through a link, the copy may
// not). Read whole up to its end, at most `maxSize` bytes.
BackupCopy ReadBackupCopy(const std::string& folder, const std::string& pathOrName,
                          uint64_t maxSize);
