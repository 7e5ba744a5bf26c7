#include "savefile/backup.h"

#include <optional>
#include <vector>

#include "services/backups.h"
#include "services/cp932.h"
#include "services/files.h"
#include "savefile/path_split.h"
#include "savefile/save_layout.h"

bool BackUp(const AnsiString& name, std::span<const uint8_t> bytes) {
  const std::optional<std::string> nativeName = Cp932ToUtf8Strict(name);
  return nativeName && MakeBackup(*nativeName, bytes);
}

RestoreOutcome RestoreBackup(const std::string& backupPath, const AnsiString& path) {
  const std::optional<std::vector<uint8_t>> backup = ReadBackupCopy(backupPath, kMaxGameFileSize);
  if (!backup) return RestoreOutcome::BackupUnreadable;
  FileHandle file = FileHandle::OpenExisting(path, /*writeThrough=*/true);
  if (!file.IsOpen()) return RestoreOutcome::CannotOpen;
  const FileContents current = file.ReadAll(kMaxGameFileSize);
  if (current.status != FileContents::Status::Ok) return RestoreOutcome::CannotOpen;
  const std::optional<PathParts> parts = SplitPath(path);
  if (!BackUp(parts ? parts->name : path, current.bytes)) return RestoreOutcome::CannotBackUp;
  return file.ReplaceContents(*backup) ? RestoreOutcome::Restored : RestoreOutcome::CannotWrite;
}
