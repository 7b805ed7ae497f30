// SPDX-License-Identifier: MIT
// VerQueryValueA over an arbitrary version block and arbitrary query paths.
// The block is laid out by the same code GetFileVersionInfoA uses (raw data,
// then the room for 8-bit texts), sometimes in a buffer too small for all
// of it, so that VerQueryValueA sees only layouts real calls can give it.
//
// Input: a byte N, a byte S (how many bytes short the buffer is), N bytes
// of query paths separated by '\n', then the raw block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "version_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t pathBytes = data[0];
  const std::uint64_t shortfall = data[1];
  if (size < 2 + pathBytes) return 0;
  const std::string_view paths(reinterpret_cast<const char*>(data + 2), pathBytes);
  const gpvi::ByteView raw(data + 2 + pathBytes, size - 2 - pathBytes);

  const auto block = gpvi::fuzz::LoadedBlock::FromRaw(raw, shortfall);
  if (!block) return 0;
  block->QueryAsTheLibraryDoes();
  std::size_t start = 0;
  while (start <= paths.size()) {
    std::size_t stop = paths.find('\n', start);
    if (stop == std::string_view::npos) stop = paths.size();
    const std::string path(paths.substr(start, stop - start));
    (void)block->Query(path.c_str(), gpvi::fuzz::LoadedBlock::Answer::Either);
    start = stop + 1;
  }
  return 0;
}
