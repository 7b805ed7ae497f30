// SPDX-License-Identifier: MIT
// The tree of a VS_VERSIONINFO block: nodes of wLength, wValueLength, wType,
// a UTF-16 key, the value and the children, each aligned to 4 bytes from the
// block's start. Lengths are untrusted: every node is confined to its
// parent's bytes and to the data.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/checked_cursor.h"

namespace gpvi::version {

inline constexpr std::uint16_t kTextValue = 1;
// wLength, wValueLength, wType.
inline constexpr std::uint64_t kNodeHeader = 6;

constexpr std::uint64_t AlignUp4(std::uint64_t offset) { return (offset + 3) & ~std::uint64_t{3}; }

// The root node's wLength: the bytes of a block the version functions laid
// out, which starts with the raw VS_VERSIONINFO on both systems.
inline std::uint16_t RootLength(const std::uint8_t* block) {
  return static_cast<std::uint16_t>(block[0] | (block[1] << 8U));
}

// A node's parts as offsets in the block; all lie in [start, end].
struct Node {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // wLength clamped to the parent
  std::uint64_t key = 0;
  std::uint64_t keyEnd = 0;  // without the NUL
  std::uint64_t value = 0;
  std::uint64_t valueEnd = 0;  // wValueLength clamped to the node
  std::uint64_t children = 0;
  std::uint16_t valueLength = 0;  // as stored
  std::uint16_t type = 0;
};

// The node at `start`, confined to [start, limit) of the block; nothing for
// a wLength of 0 or shorter than the header, which ends a walk.
std::optional<Node> ReadNode(ByteView block, std::uint64_t start, std::uint64_t limit);

// The node a query path names: its components separated by '\', empty ones
// skipped, each the key of a child of the last (ASCII letter case ignored).
// No components: the root.
std::optional<Node> FindNode(ByteView block, std::string_view path);

// A text value's bytes: wValueLength counts UTF-16 units, whatever wType says.
ByteView TextValue(ByteView block, const Node& node);

}  // namespace gpvi::version
