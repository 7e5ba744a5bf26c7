// Wine's registry text on any bytes: the reader never falls over, every tree it reads can be
// kept in the editor's own store and read back unchanged (both hold the same registry model),
// and a key kept alone by the streaming reader's filter reads as in the whole tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "hive_compare.h"
#include "services/registry.h"
#include "services/wine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<WineHive> parsed = ParseWineRegistry(text);
  if (!parsed) return 0;
  for (const auto& [folded, key] : parsed->hive.keys) {
    fuzz::Check(RegistryHive::Fold(key.path) == folded, "a key is filed under its folded path");
    fuzz::Check(parsed->hive.FindKey(key.path) == &key, "a key is found by its own path");
  }
  const std::optional<RegistryHive> stored = ParseRegistryStore(FormatRegistryStore(parsed->hive));
  fuzz::Check(stored.has_value(), "the store takes a tree read from Wine");
  fuzz::Check(fuzz::SameHive(parsed->hive, *stored), "and gives it back unchanged");

  // The first and the last key, each kept alone, read exactly as in the whole tree: the keys
  // passed over take the same lines with them.
  if (parsed->hive.keys.empty()) return 0;
  for (const auto* entry : {&*parsed->hive.keys.begin(), &*parsed->hive.keys.rbegin()}) {
    const std::string& folded = entry->first;
    const std::optional<WineHive> alone = ParseWineRegistry(text, [&](const AnsiString& path) {
      return RegistryHive::Fold(RegistryHive::NormalizePath(path)) == folded;
    });
    fuzz::Check(alone.has_value(), "a text read whole is read with a filter too");
    RegistryHive expected;
    expected.keys.insert(*entry);
    fuzz::Check(alone->win64 == parsed->win64, "the filter sees the same #arch");
    fuzz::Check(fuzz::SameHive(alone->hive, expected), "a key kept alone reads as in the whole");
  }
  return 0;
}
