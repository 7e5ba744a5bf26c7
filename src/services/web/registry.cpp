#include "services/registry.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "services/registry_store.h"

// The settings in the browser: the store's text under its name in the page's local storage,
// which the browser writes whole. There is no machine key to read: a page sees no game.

namespace {

enum StorageRead { kMissing = 0, kRead = 1, kUnavailable = 2 };

// The page's side of each call is in services.js.
// clang-format off
// The text stored under `key`, malloc'd into `*text` when there is one.
EM_JS(int, WebStorageRead, (const char* key, char** text), {
  const value = WebStorage.readSetting(UTF8ToString(key));
  if (value === undefined) return 2;
  if (value === null) return 0;
  HEAPU32[text >> 2] = WebStorage.copyText(value);
  return 1;
});
EM_JS(int, WebStorageWrite, (const char* key, const char* text), {
  return WebStorage.writeSetting(UTF8ToString(key), UTF8ToString(text)) ? 1 : 0;
});
EM_JS(int, WebStorageMove, (const char* from, const char* to), {
  return WebStorage.moveSetting(UTF8ToString(from), UTF8ToString(to)) ? 1 : 0;
});
// clang-format on

}  // namespace

std::optional<RegistryHive> LoadUserStore(const std::string& path, bool moveAside) {
  char* raw = nullptr;
  const int read = WebStorageRead(path.c_str(), &raw);
  const std::unique_ptr<char, decltype(&std::free)> text(raw, &std::free);
  if (read == kMissing) return RegistryHive{};
  if (read != kRead) return std::nullopt;
  if (std::optional<RegistryHive> hive = ParseRegistryStore(text.get())) return hive;
  // Never written over: kept aside under its name with ".unreadable", the page starts afresh.
  if (!moveAside || !WebStorageMove(path.c_str(), (path + ".unreadable").c_str())) {
    return std::nullopt;
  }
  emscripten_log(EM_LOG_WARN, "tolvane95-edit: settings %s could not be read; moved aside to %s",
                 path.c_str(), (path + ".unreadable").c_str());
  return RegistryHive{};
}

bool SaveUserStore(const std::string& path, const RegistryHive& hive) {
  return WebStorageWrite(path.c_str(), FormatRegistryStore(hive).c_str()) != 0;
}

std::optional<RegistryHiveKey> ReadMachineKey(const std::string&, const AnsiString&) {
  return std::nullopt;
}
