// One code point as UTF-8, the 8-bit code page of this platform.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace gpvi {

struct Utf8Bytes {
  std::array<std::uint8_t, 4> bytes{};
  std::size_t size = 0;
};

constexpr Utf8Bytes EncodeUtf8(char32_t c) {
  Utf8Bytes e;
  const auto put = [&e](char32_t byte) { e.bytes[e.size++] = static_cast<std::uint8_t>(byte); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return e;
}

}  // namespace gpvi
