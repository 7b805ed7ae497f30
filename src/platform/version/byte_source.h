// Where the locator's bytes come from: a file read piecewise with pread (so
// the cost does not grow with the file's size), or bytes already in memory
// (fuzzing, tests). Both hand out checked views.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/checked_cursor.h"

namespace gpvi::version {

class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  virtual ~ByteSource() = default;

  [[nodiscard]] virtual std::uint64_t Size() const = 0;
  // The bytes [offset, offset + length), or nothing when they are not all
  // there. The view stays valid until the next call.
  virtual std::optional<ByteView> Read(std::uint64_t offset, std::uint64_t length) = 0;

  std::optional<std::uint16_t> U16(std::uint64_t offset);
  std::optional<std::uint32_t> U32(std::uint64_t offset);
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(ByteView bytes) : bytes_(bytes) {}
  [[nodiscard]] std::uint64_t Size() const override { return bytes_.size(); }
  std::optional<ByteView> Read(std::uint64_t offset, std::uint64_t length) override {
    return bytes_.Sub(offset, length);
  }

 private:
  ByteView bytes_;
};

// Reads through page-sized windows: the file's first page (DOS and PE
// headers, the section table) stays in one, while two others, the least
// recently used refilled, follow the resource directory and the data. A walk
// costs two to five preads however many fields it reads.
class FileSource final : public ByteSource {
 public:
  static constexpr std::size_t kWindow = 4096;
  // Reads larger than this are refused: nothing the locator needs is bigger
  // than a version block (at most 64 KiB).
  static constexpr std::uint64_t kLargestRead = 0x10000;

  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  [[nodiscard]] std::uint64_t Size() const override { return size_; }
  std::optional<ByteView> Read(std::uint64_t offset, std::uint64_t length) override;

 private:
  // The bytes are filled by a read before they are ever looked at, so they
  // are left uninitialised: zeroing three pages twice a query was a third of
  // its user time. Aligned, because the kernel copies into a cache-line
  // aligned destination several times faster on these machines.
  struct Window {
    alignas(64) std::array<std::uint8_t, kWindow> bytes;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };
  bool Fill(std::uint8_t* into, std::uint64_t offset, std::uint64_t length);
  std::optional<ByteView> FromWindow(Window& window, std::uint64_t start, std::uint64_t offset,
                                     std::uint64_t length);

  int fd_;
  std::uint64_t size_;
  Window first_;
  std::array<Window, 2> roaming_;
  std::size_t lastUsed_ = 0;
  std::vector<std::uint8_t> large_;
};

}  // namespace gpvi::version
