// SPDX-License-Identifier: MIT
// The version functions over arbitrary file bytes: size, data, root,
// translations and string fields, as the library asks for them.
#include <cstddef>
#include <cstdint>

#include "memory_file.h"
#include "version_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const gpvi::fuzz::MemoryFile file("version-file");
  file.Replace(data, size);
  if (const auto block = gpvi::fuzz::LoadedBlock::Load(file.path())) {
    block->QueryAsTheLibraryDoes();
  }
  return 0;
}
