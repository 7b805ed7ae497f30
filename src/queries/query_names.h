// The names of the 24 query exports, in ordinal order: what a host may ask
// PasteFunc for.
#pragma once

#include <array>
#include <cstddef>

#include "queries/export_catalogue.h"

namespace gpvi {

inline constexpr std::size_t kQueryCount = kExportCount - 1;

// Every export but PasteFunc, which is ordinal 1.
inline constexpr std::array<const char*, kQueryCount> kQueryNames = [] {
  std::array<const char*, kQueryCount> names{};
  for (std::size_t i = 0; i < kQueryCount; ++i) {
    // Catalogue names are literals, so data() is terminated.
    names[i] = kExportCatalogue[i + 1].name.data();
  }
  return names;
}();

}  // namespace gpvi
