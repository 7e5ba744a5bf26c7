// Wine's registry text on any bytes: the reader never falls over, and every tree it reads can be
// kept in the editor's own store and read back unchanged (both hold the same registry model).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "hive_compare.h"
#include "platform/registry.h"
#include "platform/wine.h"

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
  return 0;
}
