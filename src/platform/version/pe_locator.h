// SPDX-License-Identifier: MIT
// Finds the version resource of a PE32 or PE32+ image read as data: through
// the resource directory (type 16, then a name, then a language) to the data
// entry, whose RVA the section table maps to a file offset. A file that is
// no image (no "MZ" header pointing at "PE\0\0") has none.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/trace.h"
#include "platform/version/file_source.h"

namespace gpvi::version {

inline constexpr std::uint16_t kVersionResourceType = 16;
inline constexpr std::uint16_t kVersionResourceName = 1;

struct ResourceExtent {
  std::uint64_t offset = 0;  // in the file
  std::uint32_t length = 0;  // what the data entry claims, clamped to the section
};

// The largest SizeOfImage, and section VirtualSize, of an image handed to
// Windows' version functions, which map the whole image and copy in its
// sections' raw data to read its resources: under Wine 8 about 5.5 ms and
// 1 MiB of memory per MiB of raw data on x64 (2 ms on x86), so a 2.1 GiB
// file costs 12 s and 2 GB a call. The bound is ten times the largest of
// the 1,478 images of a Debian system with Wine and MinGW (25 MiB); an image
// of the bound itself still answers, in about 1.4 s.
inline constexpr std::uint32_t kLargestImage = 0x10000000;  // 256 MiB

// Checks what Windows' version functions trust without checking, before they
// read the file: the image's size (kLargestImage), the resource directory
// down to type 16, name 1 and every language entry under it, each directory
// and entry inside the resource section, and each data entry's bytes
// [RVA, RVA + Size) inside the image and within the file, with a Size that
// the 8-bit form (2 x Size + 4 bytes) cannot wrap. Where the check stopped,
// told as a walk stop; nothing when the functions may read the file, which
// includes a file without resources or without a version resource, where
// they answer for themselves. `source` must know the file's size.
std::optional<trace::WalkStop> CheckVersionResources(FileSource& source);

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
