// The bytes of a Win.ini file as the 8-bit text the look-up reads: UTF-8
// behind its byte-order mark and UTF-16 behind one (FF FE little-endian,
// FE FF big-endian) are decoded and come out as UTF-8, the 8-bit code page
// here; a file without a mark is its own text. UTF-16 without a mark is not
// recognised, as on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/checked_cursor.h"

namespace gpvi::profile {

enum class Encoding { kBytes, kUtf8, kUtf16Le, kUtf16Be };

struct Marked {
  Encoding encoding = Encoding::kBytes;
  std::size_t markSize = 0;  // bytes of the mark, where the text begins
};

// The encoding the first bytes of a file announce. `head` holds the whole
// file when it is shorter than three bytes.
Marked DetectEncoding(ByteView head);

struct Decoded {
  std::size_t read = 0;     // bytes of `in` taken
  std::size_t written = 0;  // bytes of text put in `out`
};

// One UTF-8 character takes at most this many bytes.
inline constexpr std::size_t kLongestCharacter = 4;

// Decodes the whole characters at the start of `in` (not kBytes) into `out`
// while it has room for one more. Bytes that may be the start of a
// character are left for the next call unless `atEnd` says the file ends
// with them, when they become U+FFFD as Wine reads them.
Decoded Decode(Encoding encoding, ByteView in, std::span<std::uint8_t> out, bool atEnd);

}  // namespace gpvi::profile
