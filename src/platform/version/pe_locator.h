// Finds the version resource of a PE32 or PE32+ image read as data: through
// the resource directory (type 16, then a name, then a language) to the data
// entry, whose RVA the section table maps to a file offset. A file that is
// no image (no "MZ" header pointing at "PE\0\0") has none.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/version/file_source.h"

namespace gpvi::version {

inline constexpr std::uint16_t kVersionResourceType = 16;
inline constexpr std::uint16_t kVersionResourceName = 1;

struct ResourceExtent {
  std::uint64_t offset = 0;  // in the file
  std::uint32_t length = 0;  // what the data entry claims, clamped to the section
};

// The language the user reads; asked only when there is a choice.
using LanguageSource = std::uint16_t (*)();

// Among several version resources the one Windows loads for `language`: the
// exact language, else the same primary language, else a neutral one, else
// the first. Name ID 1 is taken when present, else the first name.
std::optional<ResourceExtent> LocateVersionResource(FileSource& source, LanguageSource language);

// The version block's bytes as the readers may use them: the resource
// bounded by the block's own wLength. Nothing for a block shorter than its
// node header or with a wLength below it.
std::optional<ResourceExtent> LocateVersionBlock(FileSource& source, LanguageSource language);

}  // namespace gpvi::version
