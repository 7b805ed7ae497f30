// SPDX-License-Identifier: MIT
// The bytes of a program file, read piecewise with pread so that the cost
// does not grow with the file's size, and handed out as checked views.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/checked_cursor.h"

namespace gpvi::version {

// Reads through two page-sized windows: the file's first page (DOS and PE
// headers, the section table, and for most files the resources too) stays
// in one, while the other follows the resource directory and then the data
// elsewhere, which a walk reads in that order. A walk of a sound file costs
// one to three preads however many fields it reads. The file's size is
// never asked: a window holds what its read returned, a short read being
// the file's end, so bytes past the end are simply not there. The windows
// are the largest part of a query's stack, which is the host's: two are
// all a walk needs.
class FileSource {
 public:
  static constexpr std::size_t kWindow = 4096;
  // Reads larger than this are refused: nothing the locator needs is bigger
  // than a version block (at most 64 KiB).
  static constexpr std::uint64_t kLargestRead = 0x10000;

  // What the one OS read takes: a descriptor on Linux, a file HANDLE on
  // Windows (ReadSome, each in its platform's file).
#if defined(_WIN32)
  using Handle = void*;
#else
  using Handle = int;
#endif

  // `fd` is a regular file (see OpenRegularFile). `knownSize` is the file's
  // size where the caller has it at no cost (Windows); checks that bytes
  // lie within the file use it, and read for them where it is not known.
  explicit FileSource(Handle fd, std::optional<std::uint64_t> knownSize = std::nullopt)
      : knownSize_(knownSize), fd_(fd) {}

  [[nodiscard]] std::optional<std::uint64_t> KnownSize() const { return knownSize_; }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() = default;

  // The bytes [offset, offset + length), or nothing when they are not all
  // there. The view stays valid until the next call.
  std::optional<ByteView> Read(std::uint64_t offset, std::uint64_t length) {
    // Most fields lie in the first page, read once, or in the page read last.
    if (offset < kWindow && length <= kWindow - offset && first_.length != 0) {
      return ByteView(first_.bytes.data(), static_cast<std::size_t>(first_.length))
          .Sub(offset, length);
    }
    if (roaming_.length != 0 && offset >= roaming_.offset) {
      if (auto inside = ByteView(roaming_.bytes.data(), static_cast<std::size_t>(roaming_.length))
                            .Sub(offset - roaming_.offset, length)) {
        return inside;
      }
    }
    return ReadElsewhere(offset, length);
  }

  std::optional<std::uint16_t> U16(std::uint64_t offset) {
    const auto bytes = Read(offset, 2);
    return bytes ? bytes->U16(0) : std::nullopt;
  }
  std::optional<std::uint32_t> U32(std::uint64_t offset) {
    const auto bytes = Read(offset, 4);
    return bytes ? bytes->U32(0) : std::nullopt;
  }

 private:
  // The bytes are filled by a read before they are ever looked at, so they
  // are left uninitialised: zeroing the pages twice a query was a third of
  // its user time. Aligned, because the kernel copies into a cache-line
  // aligned destination several times faster on these machines.
  struct Window {
    alignas(64) std::array<std::uint8_t, kWindow> bytes;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };
  std::optional<ByteView> ReadElsewhere(std::uint64_t offset, std::uint64_t length);
  // The one OS read: the bytes read from `offset` into `into`, fewer than
  // `length` only at the end of the file; nothing on a read error.
  std::optional<std::uint64_t> ReadSome(std::uint8_t* into, std::uint64_t offset,
                                        std::uint64_t length);
  bool Fill(std::uint8_t* into, std::uint64_t offset, std::uint64_t length);
  std::optional<ByteView> FromWindow(Window& window, std::uint64_t start, std::uint64_t offset,
                                     std::uint64_t length);

  Window first_;
  Window roaming_;
  std::vector<std::uint8_t> large_;
  std::optional<std::uint64_t> knownSize_;
  Handle fd_;
};

}  // namespace gpvi::version
