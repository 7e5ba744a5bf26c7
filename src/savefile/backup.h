#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "services/ansi_string.h"

// Keeps `bytes`, the current contents of the file called `name` (code page 932, as chosen in a
// dialog), among the backups in `folder` before a command changes that file. False when no copy
// could be made; the command must then change nothing.
bool BackUp(const std::string& folder, const AnsiString& name, std::span<const uint8_t> bytes);

enum class RestoreOutcome {
  Restored,
  NotABackup,        // no plain file of that name in the folder of backups (a link, elsewhere)
  BackupUnreadable,  // the copy cannot be read, or is far larger than any game file
  CannotOpen,        // the file to restore is missing, read-only or not a plain file
  NotASave,          // the file is a save, the copy is the flag file's
  NotTheFlagFile,    // the file is the flag file, the copy is not the flag file's
  CannotBackUp,      // the file's current bytes could not be kept first
  CannotWrite,       // the write failed; the file keeps its old bytes
  ChangedMeanwhile,  // another program changed the file meanwhile; it keeps what it wrote
};

// Makes the file at `path` (code page 932, as a dialog gives it; it must exist) hold exactly
// the bytes of the backup copy `backup` (a name in `folder`, or a path to it, in the file
// system's own encoding), all or nothing, with the checks of the command the file is for: the
// flag file (known by its name or what it holds) takes only a copy of the flag file, a save
// only a copy of a save. Its current bytes are backed up first, so a restore can be undone too.
RestoreOutcome RestoreBackup(const std::string& folder, const std::string& backup,
                             const AnsiString& path);
