#include "platform/version/file_source.h"

#include <algorithm>

#if !defined(_WIN32)
#include <unistd.h>

#include <cerrno>
#endif

namespace gpvi::version {

std::optional<ByteView> FileSource::ReadElsewhere(std::uint64_t offset, std::uint64_t length) {
  if (offset > size_ || length > size_ - offset || length > kLargestRead) return std::nullopt;
  if (length <= kWindow - std::min<std::uint64_t>(offset, kWindow)) {
    return FromWindow(first_, 0, offset, length);
  }
  for (std::size_t i = 0; i < roaming_.size(); ++i) {
    const Window& w = roaming_[i];
    if (offset < w.offset || w.length == 0) continue;
    if (auto inside = ByteView(w.bytes.data(), static_cast<std::size_t>(w.length))
                          .Sub(offset - w.offset, length)) {
      lastUsed_ = i;
      return inside;
    }
  }
  if (length <= kWindow) {
    // The window not used last; reading ahead, as the next fields wanted
    // usually follow this one.
    lastUsed_ = 1 - lastUsed_;
    return FromWindow(roaming_[lastUsed_], offset, offset, length);
  }
  large_.resize(static_cast<std::size_t>(length));
  if (!Fill(large_.data(), offset, length)) return std::nullopt;
  return ByteView(large_.data(), large_.size());
}

// The bytes from a window that holds the page at `start`, filled if it does not.
std::optional<ByteView> FileSource::FromWindow(Window& window, std::uint64_t start,
                                               std::uint64_t offset, std::uint64_t length) {
  if (window.length == 0 || window.offset != start) {
    const std::uint64_t ahead = std::min<std::uint64_t>(kWindow, size_ - start);
    window.length = 0;
    if (!Fill(window.bytes.data(), start, ahead)) return std::nullopt;
    window.offset = start;
    window.length = ahead;
  }
  return ByteView(window.bytes.data(), static_cast<std::size_t>(window.length))
      .Sub(offset - start, length);
}

#if !defined(_WIN32)
// Fails when the file has shrunk since fstat: the caller sees missing data.
bool FileSource::Fill(std::uint8_t* into, std::uint64_t offset, std::uint64_t length) {
  std::uint64_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(fd_, into + done, static_cast<std::size_t>(length - done),
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::uint64_t>(got);
  }
  return true;
}

#endif

}  // namespace gpvi::version
