#include "services/backups.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>

#include "services/backup_stamps.h"

// The backups in the browser: the folder "backups" of the page's origin-private file system,
// which only this site sees. Named and kept as on the other systems.

namespace {

constexpr std::string_view kFolder = "backups";
// A copy still being written (services.js): never taken for a backup.
constexpr std::string_view kPartPrefix = ".part-";

using Malloced = std::unique_ptr<char, decltype(&std::free)>;

// The page's side of each call is in services.js.
// clang-format off
// "name\tsize\n" for every file of the folder, malloc'd; null when it cannot be listed. The
// sizes are 0 unless asked for.
EM_ASYNC_JS(char*, WebListBackupFiles, (int withSizes), {
  const listing = await WebWaits.on(WebStorage.listBackups(withSizes !== 0));
  return listing === null ? 0 : WebStorage.copyText(listing);
});
// The bytes of the copy `name`, malloc'd into `*bytes` with their count in `*size`, when it
// holds at most `maxSize` bytes.
EM_ASYNC_JS(int, WebReadBackupFile, (const char* name, double maxSize, uint8_t** bytes,
                                     double* size), {
  const data = await WebWaits.on(WebStorage.readBackup(UTF8ToString(name), maxSize));
  if (!data) return 0;
  const copy = _malloc(Math.max(data.length, 1));
  HEAPU8.set(data, copy);
  HEAPU32[bytes >> 2] = copy;
  HEAPF64[size >> 3] = data.length;
  return 1;
});
// 1 when the copy was made whole, 0 when it could not be made.
EM_ASYNC_JS(int, WebWriteBackupFile, (const char* name, const uint8_t* data, uint32_t count), {
  const bytes = HEAPU8.slice(data, data + count);
  return await WebWaits.on(WebStorage.writeBackup(UTF8ToString(name), bytes)) ? 1 : 0;
});
EM_JS(int, WebOnlyDownloaded, (const char* name), {
  return WebFiles.onlyDownloaded(UTF8ToString(name)) ? 1 : 0;
});
EM_ASYNC_JS(void, WebRemoveBackupFile, (const char* name), {
  await WebWaits.on(WebStorage.removeBackup(UTF8ToString(name)));
});
// clang-format on

// The newest copy this page made of each file, by its path: compared with a file's bytes
// without reading the copy back, which costs the browser a round trip.
std::map<std::string, std::vector<uint8_t>>& CopiesMade() {
  static std::map<std::string, std::vector<uint8_t>> copies;
  return copies;
}

std::string_view NameInFolder(std::string_view path) {
  return path.substr(std::min(path.size(), kFolder.size() + 1));
}

// The copies kept, newest first; their sizes only when `withSizes`.
std::vector<Backup> KeptBackups(const std::optional<std::string>& fileName, bool withSizes) {
  std::vector<Backup> backups;
  const Malloced listing(WebListBackupFiles(withSizes), &std::free);
  if (!listing) return backups;
  std::string_view rest(listing.get());
  while (!rest.empty()) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    const size_t tab = line.find('\t');
    const std::string_view name = line.substr(0, tab);
    const size_t dot = name.rfind('.');
    if (tab == std::string_view::npos || dot == std::string_view::npos || dot == 0 ||
        name.starts_with(kPartPrefix)) {
      continue;
    }
    Backup backup{std::string(kFolder) + "/" + std::string(name), std::string(name.substr(0, dot)),
                  std::string(name.substr(dot + 1)),
                  std::strtoull(std::string(line.substr(tab + 1)).c_str(), nullptr, 10)};
    if (!ParseBackupStamp(backup.stamp) || (fileName && backup.fileName != *fileName)) continue;
    backups.push_back(std::move(backup));
  }
  std::sort(backups.begin(), backups.end(), NewerBackup);
  return backups;
}

}  // namespace

std::string BackupFolder() { return std::string(kFolder); }

std::vector<Backup> ListBackups(const std::optional<std::string>& fileName) {
  return KeptBackups(fileName, true);
}

std::optional<std::vector<uint8_t>> ReadBackupCopy(const std::string& path, uint64_t maxSize) {
  if (!path.starts_with(std::string(kFolder) + "/")) return std::nullopt;
  uint8_t* raw = nullptr;
  double size = 0;
  if (!WebReadBackupFile(std::string(NameInFolder(path)).c_str(), static_cast<double>(maxSize),
                         &raw, &size)) {
    return std::nullopt;
  }
  const Malloced owned(reinterpret_cast<char*>(raw), &std::free);
  return std::vector<uint8_t>(raw, raw + static_cast<size_t>(size));
}

bool MakeBackup(const std::string& fileName, std::span<const uint8_t> bytes) {
  if (fileName.empty() || fileName.find('/') != std::string::npos) return false;
  // This page is the only one that writes here (instance_lock.cpp), so what is listed now is
  // what there is until the copy below is made.
  std::vector<Backup> kept = KeptBackups(fileName, false);
  if (!kept.empty()) {
    const auto made = CopiesMade().find(kept.front().path);
    const std::optional<std::vector<uint8_t>> newest =
        made != CopiesMade().end() ? made->second : ReadBackupCopy(kept.front().path, bytes.size());
    if (newest && std::equal(newest->begin(), newest->end(), bytes.begin(), bytes.end())) {
      return true;
    }
  }
  const std::string now = BackupStampNow();
  const std::string name = fileName + "." + BackupStamp(now, NextBackupNumber(kept, now));
  if (!WebWriteBackupFile(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    // A file the browser gave no way to write is only offered as a download: it is never
    // written over, so a page that can keep no copy (no private storage at all, as in some
    // browsers' private windows) still offers the download.
    return WebOnlyDownloaded(fileName.c_str()) != 0;
  }
  if (!kept.empty()) CopiesMade().erase(kept.front().path);
  CopiesMade()[std::string(kFolder) + "/" + name].assign(bytes.begin(), bytes.end());
  // With the new copy, the newest kBackupsKept - 1 of those listed stay.
  for (size_t i = kBackupsKept - 1; i < kept.size(); ++i) {
    WebRemoveBackupFile(std::string(NameInFolder(kept[i].path)).c_str());
  }
  return true;
}
