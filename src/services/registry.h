#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "services/ansi_string.h"
#include "services/places.h"
#include "services/registry_hive.h"

// The stand-in for RegOpenKeyExA / RegQueryValueExA / RegCreateKeyExA / RegSetValueExA /
// RegCloseKey, with Windows status codes. CurrentUser is the editor's own settings file
// (Places::settingsStore); LocalMachine is the Wine prefix's system.reg (Places::winePrefix), read
// only. On Windows both are the real registry (windows/registry.cpp), LocalMachine still read only.
//
// The settings file is never written over unless it was read whole. One that is there but is no
// store (unknown text, not a regular file or a link to none, larger than any store) is renamed to
// registry.unreadable beside it when Open or Create finds it, with a line on standard error, and
// the store starts empty; one that cannot be read at all (permissions) is left alone and not
// written.

enum class RegistryRoot { CurrentUser, LocalMachine };

constexpr long kErrorSuccess = 0;
constexpr long kErrorFileNotFound = 2;
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorInvalidHandle = 6;
constexpr long kErrorNotEnoughMemory = 8;
constexpr long kErrorMoreData = 234;

constexpr uint32_t kKeyQueryValue = 0x0001;
constexpr uint32_t kKeySetValue = 0x0002;
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyAllAccess = 0xF003F;

// The editor's own store. Pure functions over text so a fuzzer can drive the parser; nullopt for
// anything that is not exactly what FormatRegistryStore writes (never a crash, whatever the bytes).
std::optional<RegistryHive> ParseRegistryStore(std::string_view text);
std::string FormatRegistryStore(const RegistryHive& hive);

class RegistryKey {
 public:
  RegistryKey() = default;
  // A moved-from key is closed.
  RegistryKey(RegistryKey&& other) noexcept
      : root_(other.root_),
        storePath_(std::move(other.storePath_)),
        path_(std::move(other.path_)),
        access_(other.access_),
        open_(std::exchange(other.open_, false)),
        machineValues_(std::move(other.machineValues_)) {}
  RegistryKey& operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
      root_ = other.root_;
      storePath_ = std::move(other.storePath_);
      path_ = std::move(other.path_);
      access_ = other.access_;
      open_ = std::exchange(other.open_, false);
      machineValues_ = std::move(other.machineValues_);
    }
    return *this;
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() = default;

  static long Open(const Places& places, RegistryRoot root, const AnsiString& subKey,
                   uint32_t access, RegistryKey& key);
  // Opens or creates; only CurrentUser is writable.
  static long Create(const Places& places, RegistryRoot root, const AnsiString& subKey,
                     uint32_t access, RegistryKey& key);

  // Like RegQueryValueExA: `size` is the buffer size on entry and the value's size on return. A
  // value larger than the buffer gives kErrorMoreData and copies nothing; a null `data` only
  // asks for the size. `type` may be null.
  long Query(const AnsiString& name, uint32_t* type, void* data, uint32_t& size) const;
  // Persists at once, atomically.
  long Set(const AnsiString& name, uint32_t type, const void* data, uint32_t size);
  void Close();
  bool IsOpen() const { return open_; }

 private:
  // What a successful Open or Create leaves in the key, on either system.
  void Opened(RegistryRoot root, std::string storePath, AnsiString path, uint32_t access) {
    root_ = root;
    storePath_ = std::move(storePath);
    path_ = std::move(path);
    access_ = access;
    open_ = true;
  }

  RegistryRoot root_ = RegistryRoot::CurrentUser;
  std::string storePath_;  // the CurrentUser store the key lives in
  AnsiString path_;
  uint32_t access_ = 0;
  bool open_ = false;
  // LocalMachine is read only, so its values are taken once when the key is opened.
  RegistryHiveKey machineValues_;
};
