#include "savefile/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/backups.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "savefile/path_split.h"
#include "savefile/save_layout.h"

namespace {

// The copy's bytes; nothing when it cannot be read whole or is far larger than a game file.
std::optional<std::vector<uint8_t>> ReadBackup(const std::string& backupPath) {
  const int fd = open(backupPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::vector<uint8_t>> bytes;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
      static_cast<uint64_t>(info.st_size) <= kMaxGameFileSize) {
    bytes.emplace(static_cast<size_t>(info.st_size));
    size_t at = 0;
    while (at < bytes->size()) {
      const ssize_t got = read(fd, bytes->data() + at, bytes->size() - at);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      at += static_cast<size_t>(got);
    }
    if (at != bytes->size()) bytes.reset();
  }
  close(fd);
  return bytes;
}

}  // namespace

bool BackUp(const AnsiString& name, std::span<const uint8_t> bytes) {
  const std::optional<std::string> nativeName = Cp932ToUtf8Strict(name);
  return nativeName && MakeBackup(*nativeName, bytes);
}

RestoreOutcome RestoreBackup(const std::string& backupPath, const AnsiString& path) {
  const std::optional<std::vector<uint8_t>> backup = ReadBackup(backupPath);
  if (!backup) return RestoreOutcome::BackupUnreadable;
  FileHandle file = FileHandle::OpenExisting(path, /*writeThrough=*/true);
  if (!file.IsOpen()) return RestoreOutcome::CannotOpen;
  const FileContents current = file.ReadAll(kMaxGameFileSize);
  if (current.status != FileContents::Status::Ok) return RestoreOutcome::CannotOpen;
  const std::optional<PathParts> parts = SplitPath(path);
  if (!BackUp(parts ? parts->name : path, current.bytes)) return RestoreOutcome::CannotBackUp;
  return file.ReplaceContents(*backup) ? RestoreOutcome::Restored : RestoreOutcome::CannotWrite;
}
