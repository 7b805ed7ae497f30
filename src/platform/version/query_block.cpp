// SPDX-License-Identifier: MIT
#include "platform/version/query_block.h"

#include <algorithm>
#include <cstring>

#include "platform/version/utf16_text.h"
#include "platform/version/version_block.h"
#include "platform/version_path.h"

namespace gpvi::version {
namespace {

constexpr std::uint32_t kFixedRecordBytes = 52;

// Room for every text at 1.5 times its offset: 3 bytes per unit and a NUL.
constexpr std::uint64_t RoomBytes(std::uint64_t rawLength) { return rawLength / 2 * 3 + 4; }

void PutU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::uint64_t QueryBlockBytes(std::uint32_t rawLength) {
  return AlignUp4(rawLength) + kTrailerBytes + RoomBytes(rawLength);
}

bool BuildQueryBlock(ByteView raw, std::span<std::uint8_t> destination) {
  if (raw.size() < kNodeHeader) return false;
  // Cut the raw block until it fits with its whole room, so that every text
  // it still holds can be converted.
  std::uint64_t rawLength = std::min<std::uint64_t>(raw.size(), kLargestBlock);
  if (QueryBlockBytes(static_cast<std::uint32_t>(rawLength)) > destination.size()) {
    rawLength = std::min(rawLength, destination.size() * 2 / 5);
    while (rawLength >= kNodeHeader &&
           QueryBlockBytes(static_cast<std::uint32_t>(rawLength)) > destination.size()) {
      --rawLength;
    }
    if (rawLength < kNodeHeader) return false;
  }
  std::memcpy(destination.data(), raw.data(), rawLength);
  destination[0] = static_cast<std::uint8_t>(rawLength);
  destination[1] = static_cast<std::uint8_t>(rawLength >> 8);
  const std::uint64_t trailer = AlignUp4(rawLength);
  std::fill(destination.begin() + static_cast<std::ptrdiff_t>(rawLength),
            destination.begin() + static_cast<std::ptrdiff_t>(trailer), std::uint8_t{0});
  PutU32(destination.data() + trailer, kTrailerMagic);
  PutU32(destination.data() + trailer + 4, static_cast<std::uint32_t>(rawLength));
  PutU32(destination.data() + trailer + 8, static_cast<std::uint32_t>(RoomBytes(rawLength)));
  return true;
}

std::optional<Answer> QueryValue(std::uint8_t* block, std::string_view path) {
  // The trailer's place follows from the root's wLength alone; past it the
  // trailer itself bounds every read and write.
  const std::uint16_t rawLength = RootLength(block);
  const std::uint64_t trailerAt = AlignUp4(rawLength);
  const ByteView trailer(block + trailerAt, kTrailerBytes);
  if (trailer.U32(0) != kTrailerMagic || trailer.U32(4) != rawLength) return std::nullopt;
  const ByteView raw(block, rawLength);
  const std::span<std::uint8_t> room(block + trailerAt + kTrailerBytes, *trailer.U32(8));

  const auto node = FindNode(raw, path);
  if (!node) return std::nullopt;
  if (path.find_first_not_of('\\') == std::string_view::npos) {
    // Mend: a shorter root value would have the caller copy past it.
    if (node->valueLength < kFixedRecordBytes ||
        node->valueEnd - node->value < kFixedRecordBytes) {
      return std::nullopt;
    }
    return Answer{block + node->value, kFixedRecordBytes};
  }
  if (!IsStringFileInfoPath(path)) {
    return Answer{block + node->value, static_cast<std::uint32_t>(node->valueEnd - node->value)};
  }
  const ByteView text = TextValue(raw, *node);
  const std::uint64_t slot = node->value / 2 * 3;
  if (slot >= room.size()) return std::nullopt;
  const std::span<std::uint8_t> out = room.subspan(static_cast<std::size_t>(slot));
  if (!Utf16ToUtf8(text, out)) return std::nullopt;
  // Windows reports the stored wValueLength; never let it reach past the block.
  const std::uint64_t length = std::min<std::uint64_t>(node->valueLength, out.size());
  return Answer{out.data(), static_cast<std::uint32_t>(length)};
}

}  // namespace gpvi::version
