#include "services/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "services/ascii.h"
#include "services/cp932.h"
#include "services/folders.h"
#include "services/hex.h"
#include "services/posix/file_io.h"
#include "services/staged_file.h"
#include "services/wine.h"

namespace {

constexpr std::string_view kStoreHeader = "TOLVANE95-EDIT REGISTRY 1";
constexpr std::string_view kUnreadableSuffix = ".unreadable";

// Settings files are tiny; anything far larger is not ours.
constexpr off_t kMaxStoreSize = 16 << 20;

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
  SyncFolder(FolderOf(storePath));
  return true;
}

// What the CurrentUser store holds now: empty when there is none. A store that is there but is
// none we wrote (unknown text, not a regular file, too large) is moved aside when `moveAside`
// (then read as empty), and is otherwise nullopt, as is one that cannot be read at all: the
// caller must then not write, so that nothing in it is lost.
std::optional<RegistryHive> LoadUserStore(const std::string& path, bool moveAside) {
  if (path.empty()) return std::nullopt;  // no home folder: nowhere to keep settings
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

// Through a staged file beside the store: a crash or a full disk leaves the old store or the
// new one, never half a file.
bool SaveUserStore(const std::string& path, const RegistryHive& hive) {
  if (!MakePrivateFolders(FolderOf(path))) return false;
  const std::optional<std::string> target = StoreTarget(path);
  if (!target) return false;
  const std::string& storePath = *target;
  const size_t slash = storePath.rfind('/');
  StagedFile staged = StagedFile::Create(FolderOf(storePath), storePath.substr(slash + 1));
  const std::string text = FormatRegistryStore(hive);
  return staged.Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) &&
         staged.ReplaceTarget(storePath);
}

// True when `folded` names a key below `parent` (both folded), as RegistryHive::HasKey sees it.
bool IsBelow(std::string_view folded, const std::string& parent) {
  return !parent.empty() && !EndsWithLoneLeadByte(parent) && folded.size() > parent.size() &&
         folded.starts_with(parent) && folded[parent.size()] == '\\';
}

// The values of the key `path` (normalized) of the Wine prefix's system.reg, read as a stream
// that keeps that key alone. nullopt when the key does not exist or the file cannot be read.
std::optional<RegistryHiveKey> ReadMachineKey(const std::string& prefix, const AnsiString& path) {
  if (prefix.empty()) return std::nullopt;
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

// Names are escaped so that every token is free of spaces and the file stays plain ASCII:
// %XX for control bytes, space, '%', '@', and all bytes above 0x7E. A lone '@' is the empty
// (default) value name.
std::string Escape(std::string_view bytes) {
  if (bytes.empty()) return "@";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F || c == '%' || c == '@') {
      out += '%';
      AppendHex(out, b, HexLetters::Upper);
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view token) {
  if (token == "@") return std::string();
  if (token.empty()) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < token.size(); ++i) {
    const auto b = static_cast<unsigned char>(token[i]);
    if (b <= 0x20 || b >= 0x7F || token[i] == '@') return std::nullopt;
    if (token[i] != '%') {
      out += token[i];
      continue;
    }
    if (i + 2 >= token.size()) return std::nullopt;
    const int high = HexDigitValue(token[i + 1]);
    const int low = HexDigitValue(token[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::optional<uint32_t> ParseDecimal(std::string_view digits) {
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::vector<std::string_view> SplitTokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  size_t start = 0;
  for (;;) {
    const size_t space = line.find(' ', start);
    tokens.push_back(line.substr(
        start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return tokens;
}

}  // namespace

std::optional<RegistryHive> ParseRegistryStore(std::string_view text) {
  RegistryHive hive;
  RegistryHiveKey* current = nullptr;
  bool sawHeader = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!sawHeader) {
      if (line != kStoreHeader) return std::nullopt;
      sawHeader = true;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> tokens = SplitTokens(line);
    if (tokens[0] == "key" && tokens.size() == 2) {
      std::optional<std::string> path = Unescape(tokens[1]);
      if (!path) return std::nullopt;
      current = &hive.AddKey(*path);
    } else if (tokens[0] == "val" && (tokens.size() == 3 || tokens.size() == 4)) {
      std::optional<std::string> name = Unescape(tokens[1]);
      std::optional<uint32_t> type = ParseDecimal(tokens[2]);
      std::optional<std::string> data = FromHex(tokens.size() == 4 ? tokens[3] : "");
      if (current == nullptr || !name || !type || !data) return std::nullopt;
      hive.SetValue(current->path, *name, *type, *std::move(data));
    } else {
      return std::nullopt;
    }
  }
  if (!sawHeader) return std::nullopt;
  return hive;
}

std::string FormatRegistryStore(const RegistryHive& hive) {
  std::string out(kStoreHeader);
  out += "\n# Tolvane95 Edit settings. Names are code page 932 with %XX escapes; data is hex.\n";
  for (const auto& [folded, key] : hive.keys) {
    // Appended piece by piece: GCC 12 at -O3 takes `"literal" + string` for an overlapping copy.
    out.append("key ").append(Escape(key.path)).append("\n");
    for (const auto& [foldedName, value] : key.values) {
      out.append("val ").append(Escape(value.name)).append(" ").append(std::to_string(value.type));
      if (!value.data.empty()) out.append(" ").append(ToHex(value.data));
      out.append("\n");
    }
  }
  return out;
}

// Like the Windows calls, these report a failure and never throw: without the memory to read a
// store, a key is simply not there (and nothing is written).
long RegistryKey::Open(const Places& places, RegistryRoot root, const AnsiString& subKey,
                       uint32_t access, RegistryKey& key) {
  key.Close();
  try {
    const AnsiString path = RegistryHive::NormalizePath(subKey);
    if (root == RegistryRoot::LocalMachine) {
      std::optional<RegistryHiveKey> found = ReadMachineKey(places.winePrefix, path);
      if (!found) return kErrorFileNotFound;
      key.machineValues_ = *std::move(found);
    } else {
      const std::optional<RegistryHive> store = LoadUserStore(places.settingsStore, true);
      if (!store || !store->HasKey(path)) return kErrorFileNotFound;
    }
    key.Opened(root, places.settingsStore, path, access);
  } catch (const std::bad_alloc&) {
    key.Close();
    return kErrorNotEnoughMemory;
  }
  return kErrorSuccess;
}

long RegistryKey::Create(const Places& places, RegistryRoot root, const AnsiString& subKey,
                         uint32_t access, RegistryKey& key) {
  key.Close();
  if (root == RegistryRoot::LocalMachine) return kErrorAccessDenied;
  try {
    const AnsiString path = RegistryHive::NormalizePath(subKey);
    std::optional<RegistryHive> store = LoadUserStore(places.settingsStore, true);
    if (!store) return kErrorAccessDenied;
    if (!store->HasKey(path)) {
      store->AddKey(path);
      if (!SaveUserStore(places.settingsStore, *store)) return kErrorAccessDenied;
    }
    key.Opened(root, places.settingsStore, path, access);
  } catch (const std::bad_alloc&) {
    key.Close();
    return kErrorNotEnoughMemory;
  }
  return kErrorSuccess;
}

long RegistryKey::Query(const AnsiString& name, uint32_t* type, void* data, uint32_t& size) const {
  if (!open_) return kErrorInvalidHandle;
  if ((access_ & kKeyQueryValue) == 0) return kErrorAccessDenied;
  try {
    const RegistryValue* value = nullptr;
    std::optional<RegistryHive> store;
    if (root_ == RegistryRoot::LocalMachine) {
      const auto found = machineValues_.values.find(RegistryHive::Fold(name));
      if (found != machineValues_.values.end()) value = &found->second;
    } else {
      store = LoadUserStore(storePath_, false);
      const RegistryHiveKey* key = store ? store->FindKey(path_) : nullptr;
      if (key != nullptr) {
        const auto found = key->values.find(RegistryHive::Fold(name));
        if (found != key->values.end()) value = &found->second;
      }
    }
    if (value == nullptr) return kErrorFileNotFound;
    const auto valueSize = static_cast<uint32_t>(value->data.size());
    const uint32_t bufferSize = size;
    size = valueSize;
    if (type != nullptr) *type = value->type;
    if (data == nullptr) return kErrorSuccess;
    if (valueSize > bufferSize) return kErrorMoreData;
    if (valueSize > 0) std::memcpy(data, value->data.data(), valueSize);
    return kErrorSuccess;
  } catch (const std::bad_alloc&) {
    return kErrorNotEnoughMemory;
  }
}

long RegistryKey::Set(const AnsiString& name, uint32_t type, const void* data, uint32_t size) {
  if (!open_) return kErrorInvalidHandle;
  if (root_ == RegistryRoot::LocalMachine || (access_ & kKeySetValue) == 0) {
    return kErrorAccessDenied;
  }
  try {
    std::optional<RegistryHive> store = LoadUserStore(storePath_, false);
    if (!store) return kErrorAccessDenied;
    std::string bytes;
    if (data != nullptr) bytes.assign(static_cast<const char*>(data), size);
    store->SetValue(path_, name, type, std::move(bytes));
    return SaveUserStore(storePath_, *store) ? kErrorSuccess : kErrorAccessDenied;
  } catch (const std::bad_alloc&) {
    return kErrorNotEnoughMemory;
  }
}

void RegistryKey::Close() {
  open_ = false;
  storePath_.clear();
  path_.clear();
  access_ = 0;
  machineValues_ = RegistryHiveKey{};
}
