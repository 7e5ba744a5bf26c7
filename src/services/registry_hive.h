#pragma once

// A tree of registry keys and values, as the settings store and the Wine prefix's files both
// hold one: the data only, with no file behind it.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/ansi_string.h"

constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;


struct RegistryValue {
  AnsiString name;  // as first written; lookups ignore ASCII letter case
  uint32_t type = kRegNone;
  std::string data;  // raw bytes, as RegQueryValueExA hands them out
};

struct RegistryHiveKey {
  AnsiString path;  // components joined with '\', no leading or trailing separator
  std::map<std::string, RegistryValue> values;  // by folded name
};

// A tree of keys as both stores hold it. Key paths and value names are code page 932 and compare
// without regard to ASCII letter case, as in the Windows registry; the bytes of a double-byte
// character are never folded (a trail byte may look like an ASCII letter).
struct RegistryHive {
  std::map<std::string, RegistryHiveKey> keys;  // by folded path

  // Drops empty components, so "A\\B\" and "A\B" name the same key.
  static AnsiString NormalizePath(std::string_view path);
  static std::string Fold(std::string_view name);

  const RegistryHiveKey* FindKey(std::string_view path) const;
  // True for a key that exists itself or has keys below it (whose parents Windows would have).
  bool HasKey(std::string_view path) const;
  RegistryHiveKey& AddKey(std::string_view path);
  void SetValue(std::string_view path, const AnsiString& name, uint32_t type, std::string data);
};

// A key path's components: split at '\' without mistaking the trail byte of a double-byte
// character for one; empty components are dropped.
std::vector<std::string_view> SplitKeyPath(std::string_view path);
// True when the last byte of `s` is a lead byte with no trail byte after it.
bool EndsWithLoneLeadByte(std::string_view s);
