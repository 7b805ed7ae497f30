// SPDX-License-Identifier: MIT
// The one way untrusted bytes are read: a view that checks every offset and
// length before use, in 64-bit arithmetic that cannot wrap. Multi-byte
// fields are read one at a time, little-endian, never by casting a structure
// onto the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace gpvi {

class ByteView {
 public:
  constexpr ByteView() = default;
  constexpr ByteView(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  explicit constexpr ByteView(std::span<const std::uint8_t> bytes)
      : data_(bytes.data()), size_(bytes.size()) {}

  [[nodiscard]] constexpr const std::uint8_t* data() const { return data_; }
  [[nodiscard]] constexpr std::size_t size() const { return size_; }
  [[nodiscard]] constexpr bool empty() const { return size_ == 0; }

  // True when [offset, offset + length) lies inside the view.
  [[nodiscard]] constexpr bool Contains(std::uint64_t offset,
                                        std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  // The bytes [offset, offset + length), or nothing when they leave the view.
  [[nodiscard]] constexpr std::optional<ByteView> Sub(
      std::uint64_t offset, std::uint64_t length) const {
    if (!Contains(offset, length)) return std::nullopt;
    return ByteView(data_ + offset, static_cast<std::size_t>(length));
  }

  // The bytes from offset to the end, or nothing when offset is past it.
  [[nodiscard]] constexpr std::optional<ByteView> From(
      std::uint64_t offset) const {
    if (offset > size_) return std::nullopt;
    return ByteView(data_ + offset, static_cast<std::size_t>(size_ - offset));
  }

  [[nodiscard]] constexpr std::optional<std::uint8_t> U8(
      std::uint64_t offset) const {
    if (!Contains(offset, 1)) return std::nullopt;
    return data_[offset];
  }
  [[nodiscard]] constexpr std::optional<std::uint16_t> U16(
      std::uint64_t offset) const {
    if (!Contains(offset, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  [[nodiscard]] constexpr std::optional<std::uint32_t> U32(
      std::uint64_t offset) const {
    if (!Contains(offset, 4)) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
      value = (value << 8) | data_[offset + static_cast<unsigned>(i)];
    }
    return value;
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace gpvi
