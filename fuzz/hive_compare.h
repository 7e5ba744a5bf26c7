#pragma once

#include "services/registry.h"

namespace fuzz {

// Two trees hold the same keys, spelled the same, with the same values.
inline bool SameHive(const RegistryHive& a, const RegistryHive& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (auto ai = a.keys.begin(), bi = b.keys.begin(); ai != a.keys.end(); ++ai, ++bi) {
    if (ai->first != bi->first || ai->second.path != bi->second.path) return false;
    const auto& av = ai->second.values;
    const auto& bv = bi->second.values;
    if (av.size() != bv.size()) return false;
    for (auto x = av.begin(), y = bv.begin(); x != av.end(); ++x, ++y) {
      if (x->first != y->first || x->second.name != y->second.name ||
          x->second.type != y->second.type || x->second.data != y->second.data) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace fuzz
