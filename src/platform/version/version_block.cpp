// SPDX-License-Identifier: MIT
#include "platform/version/version_block.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/version/utf16_text.h"
#include "platform/version_path.h"

namespace gpvi::version {
namespace {

// The node at `start` whose header lies inside the block, its wLength
// clamped to `end` and its key found to end at `keyEnd`.
Node CompleteNode(ByteView block, std::uint64_t start, std::uint64_t end, std::uint64_t keyEnd) {
  Node node;
  node.start = start;
  node.end = end;
  node.valueLength = *block.U16(start + 2);
  node.type = *block.U16(start + 4);
  node.key = start + kNodeHeader;
  node.keyEnd = keyEnd;
  // A key without its NUL runs to the node's end and leaves no value.
  const std::uint64_t afterKey = std::min(node.keyEnd + 2, node.end);
  node.value = std::min(AlignUp4(afterKey), node.end);
  const std::uint64_t valueBytes =
      node.type == kTextValue ? std::uint64_t{node.valueLength} * 2 : node.valueLength;
  node.valueEnd = std::min(node.value + valueBytes, node.end);
  node.children = std::min(AlignUp4(node.valueEnd), node.end);
  return node;
}

// Siblings that do not match are skipped by their wLength alone; only the
// match is read whole. A key is compared up to its NUL or its node's end.
std::optional<Node> FindChild(ByteView block, const Node& parent, std::string_view name) {
  const std::uint64_t limit = std::min<std::uint64_t>(parent.end, block.size());
  std::uint64_t at = parent.children;
  while (at < limit) {
    if (limit - at < kNodeHeader) return std::nullopt;
    const std::uint16_t length = *block.U16(at);
    if (length < kNodeHeader) return std::nullopt;
    const std::uint64_t end = std::min<std::uint64_t>(at + length, limit);
    if (const auto key = MatchKey(*block.Sub(at + kNodeHeader, end - at - kNodeHeader), name)) {
      return CompleteNode(block, at, end, at + kNodeHeader + *key);
    }
    // Progress is certain: a node is at least its header long.
    at = AlignUp4(end);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Node> ReadNode(ByteView block, std::uint64_t start, std::uint64_t limit) {
  limit = std::min<std::uint64_t>(limit, block.size());
  if (start > limit || limit - start < kNodeHeader) return std::nullopt;
  const std::uint16_t length = *block.U16(start);
  if (length < kNodeHeader) return std::nullopt;
  const std::uint64_t end = std::min<std::uint64_t>(start + length, limit);
  std::uint64_t keyEnd = start + kNodeHeader;
  // end lies inside the block, so every unit read here is there: four
  // units at a time while none of them is NUL, then one by one.
  const std::uint8_t* bytes = block.data();
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kLow = 0x0001000100010001U;
    constexpr std::uint64_t kHigh = 0x8000800080008000U;
    while (keyEnd + 8 <= end) {
      std::uint64_t four = 0;
      std::memcpy(&four, bytes + keyEnd, sizeof four);
      if (((four - kLow) & ~four & kHigh) != 0) break;
      keyEnd += 8;
    }
  }
  while (keyEnd + 2 <= end && (bytes[keyEnd] | bytes[keyEnd + 1]) != 0) keyEnd += 2;
  return CompleteNode(block, start, end, keyEnd);
}

std::optional<Node> FindNode(ByteView block, std::string_view path) {
  auto node = ReadNode(block, 0, block.size());
  while (node) {
    const std::string_view name = NextPathComponent(path);
    if (name.empty()) return node;
    node = FindChild(block, *node, name);
  }
  return std::nullopt;
}

ByteView TextValue(ByteView block, const Node& node) {
  const std::uint64_t end = std::min(node.value + std::uint64_t{node.valueLength} * 2, node.end);
  return *block.Sub(node.value, end - node.value);
}

}  // namespace gpvi::version
