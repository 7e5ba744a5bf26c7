#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/backups.h"

// How the backup service names its copies, the same on every system. A copy is named after the
// file, a number that counts the copies of that name and the time in UTC:
// "Flag01.000042-20261213T063000Z". The number alone gives their order, so a clock set back,
// a journey across time zones or the end of summer time cannot make a new copy look old.
// Copies named by the local time alone ("Flag01.20261213-153000", "-2" for a second copy within
// that second) come from earlier versions; they are older than any numbered one.

// The part after the file's name; nullopt for any other text.
std::optional<BackupStamp> ParseBackupStamp(std::string_view text);

// A name in the backup folder: the file's name and the stamp, split at the last dot; nullopt
// for anything that is no copy (hidden files, the lock, names without a stamp).
std::optional<std::pair<std::string, BackupStamp>> ParseBackupName(std::string_view name);

// The stamp of a new copy: its number and `now`, in UTC.
std::string NewBackupStamp(uint64_t sequence, std::time_t now);

// The number a new copy takes: past every copy in `kept`, so that it is the newest (numbers of
// fifteen digits, which only a hand could have written, are not counted on from).
uint64_t NextBackupSequence(const std::vector<Backup>& kept);

// Newest first: numbered copies by their number, then the old ones by their time.
bool NewerBackup(const Backup& a, const Backup& b);

// Which of `all` (one name's copies, newest first) give way so that kBackupsKept remain: the
// oldest, never the one at `justMade`, even where a clock or a hand made it look old.
std::vector<Backup> BackupsToRemove(const std::vector<Backup>& all, const std::string& justMade);

// "2026-12-13 15:30:00", in local time; an old copy's time as its name gives it, with " (2)"
// and on for later copies of that second.
std::string BackupTimeText(const BackupStamp& stamp);
