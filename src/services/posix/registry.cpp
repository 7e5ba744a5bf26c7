#include "services/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "services/ascii.h"
#include "services/cp932.h"
#include "services/folders.h"
#include "services/registry_store.h"
#include "services/wine.h"

namespace {

constexpr std::string_view kUnreadableSuffix = ".unreadable";

// Settings files are tiny; anything far larger is not ours.
constexpr off_t kMaxStoreSize = 16 << 20;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(slash, 1));
}

enum class StoreFile {
  Missing,       // nothing there, or a link to nothing: the store is made at the first write
  Read,          // the bytes are in `text`
  NotAStore,     // something we never write: not a regular file (or a link to one), too large
  Inaccessible,  // there, but it could not be looked at (permissions, an I/O error)
};

StoreFile ReadStoreFile(const std::string& path, std::string& text) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return StoreFile::Missing;
    return errno == ELOOP ? StoreFile::NotAStore : StoreFile::Inaccessible;
  }
  // A FIFO or device there would block or never end, so it is not even opened.
  if (!S_ISREG(info.st_mode) || info.st_size > kMaxStoreSize) return StoreFile::NotAStore;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? StoreFile::Missing : StoreFile::Inaccessible;
  StoreFile result = StoreFile::Read;
  if (fstat(fd, &info) != 0) {
    result = StoreFile::Inaccessible;
  } else if (!S_ISREG(info.st_mode)) {
    result = StoreFile::NotAStore;  // replaced since the look above
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result = StoreFile::Inaccessible;
        break;
      }
      if (got == 0) break;
      text.append(buffer, static_cast<size_t>(got));
      if (static_cast<off_t>(text.size()) > kMaxStoreSize) {
        result = StoreFile::NotAStore;
        break;
      }
    }
  }
  close(fd);
  return result;
}

// Renames a store that cannot be read to registry.unreadable beside it (a link as the link, its
// target untouched), replacing an older such copy, and says so on standard error. False when it
// could not be moved: it then stays where it is and is not written over.
bool MoveStoreAside(const std::string& storePath) {
  const std::string asidePath = storePath + std::string(kUnreadableSuffix);
  bool moved = rename(storePath.c_str(), asidePath.c_str()) == 0;
  if (!moved && (errno == EISDIR || errno == ENOTDIR || errno == ENOTEMPTY || errno == EEXIST)) {
    // The older copy is a folder where a file goes, or the other way round. Only an empty
    // folder is removed: a copy with files in it is not ours to delete.
    struct stat info {};
    if (lstat(asidePath.c_str(), &info) == 0 &&
        (S_ISDIR(info.st_mode) ? rmdir(asidePath.c_str()) : unlink(asidePath.c_str())) == 0) {
      moved = rename(storePath.c_str(), asidePath.c_str()) == 0;
    }
  }
  if (!moved) {
    std::fprintf(stderr,
                 "tolvane95-edit: settings store %s could not be read, nor moved aside; it is "
                 "left as it is and the settings will not be saved\n",
                 storePath.c_str());
    return false;
  }
  std::fprintf(stderr, "tolvane95-edit: settings store %s could not be read; moved aside to %s\n",
               storePath.c_str(), asidePath.c_str());
  // The move is made durable before a new store can take the old one's name.
  if (const int dirFd = open(FolderOf(storePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

// Where the store's bytes really live. Dotfile managers often make the store a link into their
// own tree; replacing the link with a plain file would leave their copy stale.
std::optional<std::string> StoreTarget(const std::string& storePath) {
  struct stat info {};
  if (lstat(storePath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return storePath;
  char* resolved = realpath(storePath.c_str(), nullptr);
  if (resolved == nullptr) {
    // A link to nothing reads as a missing store, so the store takes its place as before.
    const bool dangling = errno == ENOENT || errno == ENOTDIR;
    return dangling ? std::optional<std::string>(storePath) : std::nullopt;
  }
  std::string target(resolved);
  free(resolved);
  return target;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = write(fd, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// True when `folded` names a key below `parent` (both folded), as RegistryHive::HasKey sees it.
bool IsBelow(std::string_view folded, const std::string& parent) {
  return !parent.empty() && !EndsWithLoneLeadByte(parent) && folded.size() > parent.size() &&
         folded.starts_with(parent) && folded[parent.size()] == '\\';
}

}  // namespace

// The store is a file; one that is no store is renamed to registry.unreadable beside it.
std::optional<RegistryHive> LoadUserStore(const std::string& path, bool moveAside) {
  std::string text;
  switch (ReadStoreFile(path, text)) {
    case StoreFile::Missing:
      return RegistryHive{};
    case StoreFile::Inaccessible:
      return std::nullopt;
    case StoreFile::Read:
      if (std::optional<RegistryHive> hive = ParseRegistryStore(text)) return hive;
      break;
    case StoreFile::NotAStore:
      break;
  }
  if (!moveAside || !MoveStoreAside(path)) return std::nullopt;
  return RegistryHive{};
}

// Temp file in the same folder, fsync, rename: a crash or a full disk leaves the old store or
// the new one, never half a file.
bool SaveUserStore(const std::string& path, const RegistryHive& hive) {
  if (!MakePrivateFolders(FolderOf(path))) return false;
  const std::optional<std::string> target = StoreTarget(path);
  if (!target) return false;
  const std::string& storePath = *target;
  const std::string folder = storePath.substr(0, storePath.rfind('/'));

  std::string tempPath = storePath + ".XXXXXX";
  const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, FormatRegistryStore(hive)) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(tempPath.c_str(), storePath.c_str()) == 0;
  if (!ok) {
    unlink(tempPath.c_str());
    return false;
  }
  // Make the rename itself durable; the data is safe either way, so a failure here is not one.
  if (const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

// The Wine prefix's system.reg, read as a stream that keeps the key looked up alone.
std::optional<RegistryHiveKey> ReadMachineKey(const std::string& prefix, const AnsiString& path) {
  const std::string direct = RegistryHive::Fold(path);
  // A Windows 95 program is 32-bit: in a 64-bit prefix its view of HKLM\Software is
  // Software\Wow6432Node, so that is where its installer wrote.
  std::string redirected;
  const std::vector<std::string_view> parts = SplitKeyPath(path);
  if (!parts.empty() && RegistryHive::Fold(parts[0]) == "software") {
    AnsiString redirectedPath = "Software\\Wow6432Node";
    for (size_t i = 1; i < parts.size(); ++i) redirectedPath.append("\\").append(parts[i]);
    redirected = RegistryHive::Fold(redirectedPath);
  }
  // A key at or below the one looked up holds its last component, in any letter case: a cheap
  // first test for the many keys of a prefix before each is split and folded.
  const std::string_view needle = parts.size() > 1 ? parts.back() : std::string_view();
  // A key exists too when only keys below it are written, as Windows would have their parents.
  bool belowDirect = false;
  bool belowRedirected = false;
  const auto keep = [&](const AnsiString& keyPath) {
    if (std::search(keyPath.begin(), keyPath.end(), needle.begin(), needle.end(),
                    [](char a, char b) { return AsciiLower(a) == AsciiLower(b); }) ==
        keyPath.end()) {
      return false;
    }
    const std::string folded = RegistryHive::Fold(RegistryHive::NormalizePath(keyPath));
    if (folded == direct || (!redirected.empty() && folded == redirected)) return true;
    belowDirect = belowDirect || IsBelow(folded, direct);
    belowRedirected = belowRedirected || IsBelow(folded, redirected);
    return false;
  };
  const std::optional<WineHive> machine = ReadWineRegistryFile(prefix + "/system.reg", keep);
  if (!machine) return std::nullopt;
  const auto found = [&](const std::string& folded) {
    const auto key = machine->hive.keys.find(folded);
    return key == machine->hive.keys.end() ? RegistryHiveKey{} : key->second;
  };
  if (machine->win64 && !redirected.empty() &&
      (machine->hive.keys.contains(redirected) || belowRedirected)) {
    return found(redirected);
  }
  if (direct.empty() || machine->hive.keys.contains(direct) || belowDirect) return found(direct);
  return std::nullopt;
}
