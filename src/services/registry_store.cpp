#include "services/registry_store.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "services/hex.h"
#include "services/registry.h"

// The registry as the editor keeps it where the system has none of its own: its stores are
// trees of keys (RegistryHive) that the system's own code loads and saves, as text in this
// format.

namespace {

constexpr std::string_view kStoreHeader = "TOLVANE95-EDIT REGISTRY 1";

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
