#include "platform/backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>

#include "platform/folders.h"

namespace {

// Only the length of this pattern is used, 15, which is also the length NowStamp's format fills
// for a four-digit year.
constexpr std::string_view kStampDigits = "YYYYMMDD-HHMMSS";

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "20261213-153000" or "20261213-153000-2": the copy's time and its number within that second.
std::optional<std::pair<std::string, unsigned long>> ParseStamp(std::string_view stamp) {
  // Eight digits, a dash, six digits; the size check comes first, so indexes 8 and 9 are always
  // inside the text.
  if (stamp.size() < kStampDigits.size() || stamp[8] != '-' || !AllDigits(stamp.substr(0, 8)) ||
      !AllDigits(stamp.substr(9, 6))) {
    return std::nullopt;
  }
  const std::string_view rest = stamp.substr(kStampDigits.size());
  // No suffix counts as number 1, so "20261213-153000" sorts below "20261213-153000-2".
  if (rest.empty()) return std::pair{std::string(stamp), 1ul};
  // The suffix is a dash and one to seven digits; a bare "-" fails AllDigits, and the length cap
  // keeps strtoul well within range.
  if (rest[0] != '-' || !AllDigits(rest.substr(1)) || rest.size() > 8) return std::nullopt;
  return std::pair{std::string(stamp.substr(0, kStampDigits.size())),
                   std::strtoul(std::string(rest.substr(1)).c_str(), nullptr, 10)};
}

// Newest first: by time, then by number within the second.
bool Newer(const Backup& a, const Backup& b) {
  // Both stamps must parse; ListBackups only keeps entries that ParseStamp accepts, which is what
  // makes these dereferences hold.
  const auto ka = ParseStamp(a.stamp), kb = ParseStamp(b.stamp);
  // Equal-length digit strings compare as text in time order; the number then compares as a value,
  // so "-10" ranks above "-9".
  if (ka->first != kb->first) return ka->first > kb->first;
  return ka->second > kb->second;
}

std::string NowStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // Local time, in the same date-dash-time shape that ParseStamp checks.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so a device that makes no progress cannot keep the
    // loop spinning.
    if (put <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(put));
  }
  return true;
}

// Any open, stat or read failure counts as different, so a new copy is still made; a file that is
// not regular never matches.
bool SameBytes(const std::string& path, std::span<const uint8_t> bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<uint64_t>(info.st_size) == bytes.size();
  uint8_t chunk[65536];
  size_t at = 0;
  while (same && at < bytes.size()) {
    const ssize_t got = read(fd, chunk, std::min(sizeof chunk, bytes.size() - at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      same = false;
      break;
    }
    // Reads are capped at the bytes still expected, so the comparison never runs past the end of
    // `bytes`.
    same = std::equal(chunk, chunk + got, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    at += static_cast<size_t>(got);
  }
  close(fd);
  return same;
}

}  // namespace

std::string BackupFolder() {
  const char* stateHome = getenv("XDG_STATE_HOME");
  std::string folder;
  // Only an absolute XDG_STATE_HOME is used; otherwise ~/.local/state, and an empty result when no
  // home folder is known.
  if (stateHome != nullptr && stateHome[0] == '/') {
    folder = stateHome;
  } else {
    const std::string home = HomeDirectory();
    if (home.empty()) return {};
    folder = home + "/.local/state";
  }
  return folder + "/tolvane95-edit/backups";
}

std::vector<Backup> ListBackups(const std::optional<std::string>& fileName) {
  std::vector<Backup> backups;
  const std::string folder = BackupFolder();
  if (folder.empty()) return backups;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return backups;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    // Split at the last dot, since a stamp has none: "notes.txt.20261213-153000" gives file
    // "notes.txt".
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;  // also our own hidden temporary files
    Backup backup{folder + "/" + name, name.substr(0, dot), name.substr(dot + 1), 0};
    if (!ParseStamp(backup.stamp) || (fileName && backup.fileName != *fileName)) continue;
    struct stat info {};
    // lstat, so a symbolic link is never listed, and therefore never compared or pruned.
    if (lstat(backup.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    backup.size = static_cast<uint64_t>(info.st_size);
    backups.push_back(std::move(backup));
  }
  std::sort(backups.begin(), backups.end(), Newer);
  return backups;
}

bool MakeBackup(const std::string& fileName, std::span<const uint8_t> bytes) {
  const std::string folder = BackupFolder();
  // A name holding '/' would lead outside the backup folder.
  if (folder.empty() || fileName.empty() || fileName.find('/') != std::string::npos ||
      !MakePrivateFolders(folder)) {
    return false;
  }
  std::vector<Backup> kept = ListBackups(fileName);
  // The newest copy already holds these bytes; nothing is written, and this counts as success.
  if (!kept.empty() && SameBytes(kept.front().path, bytes)) return true;

  // Written whole under a hidden name first, so that no half copy ever looks like a backup.
  std::string tempPath = folder + "/.backup-XXXXXX";
  const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  // close runs even after a failed write, and a failed close also fails the backup.
  ok = close(fd) == 0 && ok;
  // Numbered past every copy of this second, so that a copy made later never sorts as older.
  const std::string now = NowStamp();
  unsigned long number = 1;
  for (const Backup& backup : kept) {
    if (const auto parsed = ParseStamp(backup.stamp); parsed && parsed->first == now) {
      // Example: copies "…-153000" (number 1) and "…-153000-2" (number 2) exist and now is that
      // same second, so number becomes 3 and the new copy is named "…-153000-3".
      number = std::max(number, parsed->second + 1);
    }
  }
  // link() never replaces a copy that another run made meanwhile.
  for (unsigned tries = 0; ok; ++tries, ++number) {
    const std::string stamp = number == 1 ? now : now + "-" + std::to_string(number);
    const std::string path = folder + "/" + fileName + "." + stamp;
    if (link(tempPath.c_str(), path.c_str()) == 0) break;
    // A file system without hard links: the name is free, so a rename cannot replace a copy.
    if (errno != EEXIST && access(path.c_str(), F_OK) != 0 && errno == ENOENT &&
        rename(tempPath.c_str(), path.c_str()) == 0) {
      break;
    }
    // After more than a thousand taken or failed names the attempt gives up; ok turning false also
    // ends the loop.
    if (tries > 1000) ok = false;
  }
  // The temporary name is removed in every case; after a link the copy keeps its own name, and
  // after a rename there is nothing left here to remove.
  unlink(tempPath.c_str());
  if (!ok) return false;

  kept = ListBackups(fileName);
  // The list is newest first, so every entry from position kBackupsKept on is older than the
  // copies that stay.
  for (size_t i = kBackupsKept; i < kept.size(); ++i) unlink(kept[i].path.c_str());
  return true;
}
