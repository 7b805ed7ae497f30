#include "platform/version/utf16_text.h"

#include "platform/text/ascii_case.h"
#include "platform/text/utf8_encoding.h"

namespace gpvi::version {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Walks the code points of a UTF-16LE text up to its first NUL.
class CodePoints {
 public:
  explicit CodePoints(ByteView text) : text_(text) {}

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
  CodePoints points(text);
  std::size_t size = 0;
  while (const auto c = points.Next()) {
    const Utf8Bytes e = EncodeUtf8(*c);
    if (out.size() - size < e.size) return std::nullopt;
    for (std::size_t i = 0; i < e.size; ++i) out[size++] = e.bytes[i];
  }
  if (size == out.size()) return std::nullopt;
  out[size] = 0;
  return size;
}

bool KeyMatches(ByteView key, std::string_view name) {
  CodePoints points(key);
  std::size_t at = 0;
  while (const auto c = points.Next()) {
    const Utf8Bytes e = EncodeUtf8(*c);
    for (std::size_t i = 0; i < e.size; ++i, ++at) {
      if (at == name.size() ||
          FoldAscii(e.bytes[i]) != FoldAscii(static_cast<std::uint8_t>(name[at]))) {
        return false;
      }
    }
  }
  return at == name.size();
}

}  // namespace gpvi::version
