// SPDX-License-Identifier: MIT
#include "platform/version/utf16_text.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/text/ascii_case.h"
#include "platform/text/utf8_encoding.h"

namespace gpvi::version {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The key units from `at` that equal the name's bytes written alike, four
// at a time while the bytes are ASCII and not NUL (each unit is then one
// byte of the name): the exact run most matching keys are. A short count;
// the unit-by-unit walk goes on from there.
std::size_t ExactAsciiRun(const std::uint8_t* units, const char* name, std::size_t count) {
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 4 <= count; at += 4) {
      std::uint64_t four = 0;
      std::uint32_t bytes = 0;
      std::memcpy(&four, units + 2 * at, sizeof four);
      std::memcpy(&bytes, name + at, sizeof bytes);
      const std::uint64_t wide = std::uint64_t{bytes & 0xFFU} |
                                 (std::uint64_t{bytes & 0xFF00U} << 8U) |
                                 (std::uint64_t{bytes & 0xFF0000U} << 16U) |
                                 (std::uint64_t{bytes & 0xFF000000U} << 24U);
      const bool asciiWithoutNul =
          ((bytes | ((bytes - 0x01010101U) & ~bytes)) & 0x80808080U) == 0;
      if (four != wide || !asciiWithoutNul) break;
    }
  }
  return at;
}

// Walks the code points of a UTF-16LE text up to its first NUL.
class CodePoints {
 public:
  explicit CodePoints(ByteView text) : text_(text) {}
  // Bytes walked so far.
  [[nodiscard]] std::uint64_t position() const { return position_; }

  std::optional<char32_t> Next() {
    const auto unit = text_.U16(position_);
    if (!unit || *unit == 0) return std::nullopt;
    position_ += 2;
    if (*unit >= 0xD800 && *unit < 0xDC00) {
      const auto low = text_.U16(position_);
      if (low && *low >= 0xDC00 && *low < 0xE000) {
        position_ += 2;
        return 0x10000 + ((char32_t{*unit} - 0xD800) << 10) + (*low - 0xDC00);
      }
      return kReplacement;
    }
    if (*unit >= 0xDC00 && *unit < 0xE000) return kReplacement;
    return *unit;
  }

 private:
  ByteView text_;
  std::uint64_t position_ = 0;
};

}  // namespace

std::optional<std::size_t> Utf16ToUtf8(ByteView text, std::span<std::uint8_t> out) {
  // Version texts are mostly ASCII: those units are copied as they are, and
  // only the first other unit hands the rest to the code-point walk.
  const std::size_t units = text.size() / 2;
  const std::uint8_t* in = text.data();
  std::size_t unit = 0;
  std::size_t size = 0;
  for (; unit < units && size < out.size(); ++unit) {
    const auto low = in[2 * unit];
    if (in[2 * unit + 1] != 0 || low >= 0x80 || low == 0) break;
    out[size++] = low;
  }
  if (unit < units && size < out.size() && (in[2 * unit] != 0 || in[2 * unit + 1] != 0)) {
    CodePoints points(*text.From(2 * unit));
    while (const auto c = points.Next()) {
      const Utf8Bytes e = EncodeUtf8(*c);
      if (out.size() - size < e.size) return std::nullopt;
      for (std::size_t i = 0; i < e.size; ++i) out[size++] = e.bytes[i];
    }
  }
  if (size == out.size()) return std::nullopt;
  out[size] = 0;
  return size;
}

std::optional<std::size_t> MatchKey(ByteView key, std::string_view name) {
  // ASCII against ASCII unit by unit, as most keys and names are; the first
  // unit or byte beyond it compares the rest as UTF-8.
  const std::size_t units = key.size() / 2;
  const std::uint8_t* in = key.data();
  const std::size_t common = std::min(units, name.size());
  std::size_t at = ExactAsciiRun(in, name.data(), common);
  for (; at < common; ++at) {
    const unsigned unit = in[2 * at] | (unsigned{in[2 * at + 1]} << 8U);
    const auto wanted = static_cast<std::uint8_t>(name[at]);
    if (unit == wanted && wanted != 0 && wanted < 0x80) continue;
    if (unit >= 0x80 || wanted >= 0x80) break;
    // Both ASCII: a NUL ends the key before the name.
    if (unit == 0 || FoldAscii(static_cast<std::uint8_t>(unit)) != FoldAscii(wanted)) {
      return std::nullopt;
    }
  }
  if (at == common) {
    // The name ends here: so must the key, at its NUL or its node's end. A
    // key unit that is not NUL adds at least one byte the name lacks.
    if (at < name.size()) return std::nullopt;
    if (at == units || (in[2 * at] | in[2 * at + 1]) == 0) return 2 * at;
    return std::nullopt;
  }
  // From here units and bytes part: the units are counted by the walk.
  const ByteView rest = *key.From(2 * at);
  CodePoints points(rest);
  std::size_t byte = at;
  while (const auto c = points.Next()) {
    const Utf8Bytes e = EncodeUtf8(*c);
    for (std::size_t i = 0; i < e.size; ++i, ++byte) {
      if (byte == name.size() ||
          FoldAscii(e.bytes[i]) != FoldAscii(static_cast<std::uint8_t>(name[byte]))) {
        return std::nullopt;
      }
    }
  }
  if (byte != name.size()) return std::nullopt;
  return 2 * at + static_cast<std::size_t>(points.position());
}

}  // namespace gpvi::version
