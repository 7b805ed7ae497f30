#include "platform/profile/text_decoding.h"

#include <algorithm>
#include <optional>

#include "platform/text/utf8_encoding.h"

namespace gpvi::profile {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One decoded character: the bytes it took, none when more are needed to
// tell what it is.
struct Character {
  std::size_t length = 0;
  char32_t code = 0;
};

// A lead and its first continuation hold the top bits of the character:
// enough to see an overlong form, a surrogate or a value past U+10FFFF.
constexpr bool FirstContinuationBreaks(std::size_t length, char32_t bits) {
  if (length == 3) return bits < 0x20 || (bits >= 0x360 && bits <= 0x37F);
  if (length == 4) return bits < 0x10 || bits > 0x10F;
  return false;
}

// A sequence breaks where Wine's decoder finds it broken, and each broken
// piece is one U+FFFD: a byte that cannot begin a character (a
// continuation, C0, C1, F5 to FF) alone; a lead with a first continuation
// that FirstContinuationBreaks, both; a lead and the continuations before a
// byte that is none (that byte starts afresh) or before the end of the file.
Character NextUtf8(ByteView in, bool atEnd) {
  const std::uint8_t lead = *in.U8(0);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07U;
  } else {
    return {1, kReplacement};
  }
  for (std::size_t at = 1; at < length; ++at) {
    const auto byte = in.U8(at);
    if (!byte) return atEnd ? Character{at, kReplacement} : Character{};
    if ((*byte & 0xC0U) != 0x80U) return {at, kReplacement};
    code = (code << 6U) | (*byte & 0x3FU);
    if (at == 1 && FirstContinuationBreaks(length, code)) return {2, kReplacement};
  }
  return {length, code};
}

// Unpaired surrogates and an odd last byte are U+FFFD each.
Character NextUtf16(ByteView in, bool bigEndian, bool atEnd) {
  const auto unitAt = [&](std::size_t at) -> std::optional<char32_t> {
    const auto bytes = in.Sub(at, 2);
    if (!bytes) return std::nullopt;
    const auto first = char32_t{*bytes->U8(0)};
    const auto second = char32_t{*bytes->U8(1)};
    return bigEndian ? (first << 8U) | second : (second << 8U) | first;
  };
  const auto unit = unitAt(0);
  if (!unit) return atEnd ? Character{in.size(), kReplacement} : Character{};
  if (*unit >= 0xDC00 && *unit <= 0xDFFF) return {2, kReplacement};
  if (*unit < 0xD800 || *unit > 0xDBFF) return {2, *unit};
  const auto low = unitAt(2);
  if (!low) return atEnd ? Character{2, kReplacement} : Character{};
  if (*low < 0xDC00 || *low > 0xDFFF) return {2, kReplacement};
  return {4, 0x10000 + ((*unit - 0xD800) << 10U) + (*low - 0xDC00)};
}

}  // namespace

Marked DetectEncoding(ByteView head) {
  const auto at = [&](std::size_t i) { return head.U8(i).value_or(0); };
  if (head.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) return {Encoding::kUtf16Le, 2};
  if (head.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) return {Encoding::kUtf16Be, 2};
  if (head.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    return {Encoding::kUtf8, 3};
  }
  return {};
}

Decoded Decode(Encoding encoding, ByteView in, std::span<std::uint8_t> out, bool atEnd) {
  Decoded done;
  while (done.read < in.size() && out.size() - done.written >= kLongestCharacter) {
    const ByteView rest = *in.From(done.read);
    const Character c = encoding == Encoding::kUtf8
                            ? NextUtf8(rest, atEnd)
                            : NextUtf16(rest, encoding == Encoding::kUtf16Be, atEnd);
    if (c.length == 0) break;
    done.read += c.length;
    const Utf8Bytes bytes = EncodeUtf8(c.code);
    std::copy_n(bytes.bytes.begin(), bytes.size, out.subspan(done.written).begin());
    done.written += bytes.size;
  }
  return done;
}

}  // namespace gpvi::profile
