#include "services/registry_hive.h"

#include <utility>
#include <vector>

#include "services/ascii.h"
#include "services/cp932.h"

std::vector<std::string_view> SplitKeyPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      ++i;
    } else if (path[i] == '\\') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  if (path.size() > start) parts.push_back(path.substr(start));
  return parts;
}

bool EndsWithLoneLeadByte(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (IsCp932LeadByte(static_cast<unsigned char>(s[i]))) {
      if (i + 1 == s.size()) return true;
      i += 2;
    } else {
      ++i;
    }
  }
  return false;
}

AnsiString RegistryHive::NormalizePath(std::string_view path) {
  AnsiString out;
  for (const std::string_view part : SplitKeyPath(path)) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

std::string RegistryHive::Fold(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (IsCp932LeadByte(b)) {
      ++i;
    } else {
      out[i] = AsciiLower(out[i]);
    }
  }
  return out;
}

const RegistryHiveKey* RegistryHive::FindKey(std::string_view path) const {
  const auto found = keys.find(Fold(NormalizePath(path)));
  return found == keys.end() ? nullptr : &found->second;
}

bool RegistryHive::HasKey(std::string_view path) const {
  const std::string folded = Fold(NormalizePath(path));
  if (folded.empty() || keys.contains(folded)) return true;  // the root always exists
  // A key below it starts with the same bytes and a separator; that byte is no separator when it
  // is the trail byte of a lead byte ending `folded`.
  if (EndsWithLoneLeadByte(folded)) return false;
  const std::string prefix = folded + '\\';
  const auto next = keys.lower_bound(prefix);
  return next != keys.end() && next->first.starts_with(prefix);
}

RegistryHiveKey& RegistryHive::AddKey(std::string_view path) {
  const AnsiString normalized = NormalizePath(path);
  RegistryHiveKey& key = keys[Fold(normalized)];
  if (key.path.empty()) key.path = normalized;
  return key;
}

void RegistryHive::SetValue(std::string_view path, const AnsiString& name, uint32_t type,
                            std::string data) {
  RegistryHiveKey& key = AddKey(path);
  RegistryValue& value = key.values[Fold(name)];
  if (value.name.empty()) value.name = name;
  value.type = type;
  value.data = std::move(data);
}
