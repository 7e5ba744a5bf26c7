#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "services/ansi_string.h"

// Keeps `bytes`, the current contents of the file called `name` (code page 932, as chosen in a
// dialog), among the backups before a command changes that file. False when no copy could be
// made; the command must then change nothing.
bool BackUp(const AnsiString& name, std::span<const uint8_t> bytes);

enum class RestoreOutcome {
  Restored,
  BackupUnreadable,  // the copy is missing, unreadable or far larger than any game file
  CannotOpen,        // the file to restore is missing, read-only or not a plain file
  CannotBackUp,      // the file's current bytes could not be kept first
  CannotWrite,       // the write failed; the file keeps its old bytes
};

// Makes the file at `path` (code page 932, as a dialog gives it; it must exist) hold exactly
// the bytes of the backup copy at `backupPath` (the file system's own encoding), all or
// nothing. Its current bytes are backed up first, so a restore can be undone too.
RestoreOutcome RestoreBackup(const std::string& backupPath, const AnsiString& path);
