// SPDX-License-Identifier: MIT
#include "platform/version/file_source.h"

#include <algorithm>

#if !defined(_WIN32)
#include "platform/regular_file.h"
#endif

namespace gpvi::version {

std::optional<ByteView> FileSource::ReadElsewhere(std::uint64_t offset, std::uint64_t length) {
  if (length > kLargestRead) return std::nullopt;
  if (length <= kWindow - std::min<std::uint64_t>(offset, kWindow)) {
    return FromWindow(first_, 0, offset, length);
  }
  if (length <= kWindow) {
    // Reading ahead, as the next fields wanted usually follow this one.
    return FromWindow(roaming_, offset, offset, length);
  }
  large_.resize(static_cast<std::size_t>(length));
  if (!Fill(large_.data(), offset, length)) return std::nullopt;
  return ByteView(large_.data(), large_.size());
}

// The bytes from a window that holds the page at `start`, filled if it does not.
std::optional<ByteView> FileSource::FromWindow(Window& window, std::uint64_t start,
                                               std::uint64_t offset, std::uint64_t length) {
  if (window.length == 0 || window.offset != start) {
    window.length = 0;
    const auto got = ReadSome(window.bytes.data(), start, window.bytes.size());
    if (!got || *got == 0) return std::nullopt;
    window.offset = start;
    window.length = *got;
  }
  return ByteView(window.bytes.data(), static_cast<std::size_t>(window.length))
      .Sub(offset - start, length);
}

// Fails when the bytes run past the end of the file: the caller sees
// missing data.
bool FileSource::Fill(std::uint8_t* into, std::uint64_t offset, std::uint64_t length) {
  const auto got = ReadSome(into, offset, length);
  return got && *got == length;
}

#if !defined(_WIN32)
std::optional<std::uint64_t> FileSource::ReadSome(std::uint8_t* into, std::uint64_t offset,
                                                  std::uint64_t length) {
  return ReadAt(fd_, offset, {into, static_cast<std::size_t>(length)});
}
#endif

}  // namespace gpvi::version
