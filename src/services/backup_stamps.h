#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/backups.h"

// How the backup service names its copies, the same on every system.

// "20261213-153000" or "20261213-153000-2": the copy's time and its number within that second
// (1 for the first); nullopt for any other text.
std::optional<std::pair<std::string, unsigned long>> ParseBackupStamp(std::string_view stamp);

// Newest first: by time, then by number within the second. Both stamps must parse.
bool NewerBackup(const Backup& a, const Backup& b);

// The local time now, as a stamp without a number.
std::string BackupStampNow();

// The number a new copy made at `now` takes: past every copy of that second in `kept`, so that
// a copy made later never sorts as older.
unsigned long NextBackupNumber(const std::vector<Backup>& kept, const std::string& now);

// `now` with `number` ("20261213-153000", "20261213-153000-2", ...).
std::string BackupStamp(const std::string& now, unsigned long number);
