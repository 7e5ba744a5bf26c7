#include "savefile/backup.h"

#include <optional>
#include <vector>

#include "savefile/flag_file_format.h"
#include "savefile/path_split.h"
#include "savefile/save_layout.h"
#include "services/backups.h"
#include "services/cp932.h"
#include "services/files.h"

bool BackUp(const std::string& folder, const AnsiString& name, std::span<const uint8_t> bytes) {
  const std::optional<std::string> nativeName = Cp932ToUtf8Strict(name);
  return nativeName && MakeBackup(folder, *nativeName, bytes);
}

RestoreOutcome RestoreBackup(const std::string& folder, const std::string& backup,
                             const AnsiString& path) {
  const BackupCopy copy = ReadBackupCopy(folder, backup, kMaxGameFileSize);
  switch (copy.status) {
    case BackupCopy::Status::Ok:
      break;
    case BackupCopy::Status::NotABackup:
      return RestoreOutcome::NotABackup;
    case BackupCopy::Status::TooLarge:
    case BackupCopy::Status::Unreadable:
      return RestoreOutcome::BackupUnreadable;
  }
  FileHandle file = FileHandle::OpenExisting(path, /*writeThrough=*/true);
  if (!file.IsOpen()) return RestoreOutcome::CannotOpen;
  const FileContents current = file.ReadAll(kMaxGameFileSize);
  if (current.status != FileContents::Status::Ok) return RestoreOutcome::CannotOpen;
  const std::optional<PathParts> parts = SplitPath(path);
  const AnsiString& name = parts ? parts->name : path;

  // What the flag rewrite and Save As would each take, told apart by name and by content.
  const bool flagFile = IsFlagFileName(name) || IsFlagFile(current.bytes);
  const bool flagCopy = IsFlagFileName(copy.fileName) || IsFlagFile(copy.bytes);
  if (flagFile && (!flagCopy || !IsFlagFile(copy.bytes) || copy.bytes.size() < kFlagFileMinSize)) {
    return RestoreOutcome::NotTheFlagFile;
  }
  if (!flagFile && flagCopy) return RestoreOutcome::NotASave;

  // What the file holds is kept just before it is replaced, while other commands wait.
  const KeepOld keep = [&](std::span<const uint8_t> held) { return BackUp(folder, name, held); };
  switch (file.ReplaceContents(copy.bytes, keep)) {
    case ReplaceResult::Replaced:
      return RestoreOutcome::Restored;
    case ReplaceResult::ChangedMeanwhile:
      return RestoreOutcome::ChangedMeanwhile;
    case ReplaceResult::NotKept:
      return RestoreOutcome::CannotBackUp;
    case ReplaceResult::Failed:
      break;
  }
  return RestoreOutcome::CannotWrite;
}
