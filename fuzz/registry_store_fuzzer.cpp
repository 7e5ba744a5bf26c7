// The settings store's reader on any bytes: it never falls over, and whatever it accepts it
// writes back in a form that reads as the same tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "hive_compare.h"
#include "services/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<RegistryHive> parsed = ParseRegistryStore(text);
  if (!parsed) return 0;
  const std::string formatted = FormatRegistryStore(*parsed);
  const std::optional<RegistryHive> again = ParseRegistryStore(formatted);
  fuzz::Check(again.has_value(), "the store reads what it wrote");
  fuzz::Check(fuzz::SameHive(*parsed, *again), "Parse(Format(Parse(x))) == Parse(x)");
  fuzz::Check(FormatRegistryStore(*again) == formatted, "writing is stable");
  return 0;
}
