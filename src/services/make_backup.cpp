#include <cerrno>
#include <ctime>
#include <vector>

#include "services/backup_folder.h"
#include "services/backup_stamps.h"
#include "services/backups.h"
#include "services/folders.h"
#include "services/staged_file.h"

// How a copy is made where the backups are a folder of files (Linux, Windows).

namespace {

// A name a copy can be made under: one component of a path.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(kPathSeparators) == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

bool MakeBackup(const std::string& folder, const std::string& fileName,
                std::span<const uint8_t> bytes) {
  if (folder.empty() || !IsPlainName(fileName) || !MakePrivateFolders(folder)) return false;
  const BackupFolderLock lock(folder);
  const std::vector<Backup> kept = ListBackups(folder, fileName);
  if (!kept.empty() && HoldsExactly(kept.front().path, bytes)) return true;

  // Written whole under a hidden name first, so that no half copy ever looks like a backup.
  StagedFile staged = StagedFile::Create(folder, fileName);
  if (!staged.Write(bytes)) return false;
  const std::time_t now = std::time(nullptr);
  uint64_t sequence = NextBackupSequence(kept);
  std::string path;
  for (int tries = 0;; ++tries, ++sequence) {
    path = PathInFolder(folder, fileName + "." + NewBackupStamp(sequence, now));
    if (staged.PublishAs(path)) break;
    if (staged.Error() != EEXIST || tries >= 1000) return false;
  }

  for (const Backup& old : BackupsToRemove(ListBackups(folder, fileName), path)) {
    RemoveCopy(old.path);
  }
  return true;
}
