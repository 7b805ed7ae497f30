// SPDX-License-Identifier: MIT
// The block GetFileVersionInfoA hands to callers and VerQueryValueA reads:
//
//   [raw version block, R bytes][pad to 4][trailer: magic, R, room bytes][room]
//
// The root's wLength in the copy is R, the bytes really present, so the
// trailer is found from the block's start alone. Texts are converted into
// the room, each at 1.5 times its raw offset: a text of n UTF-16 units needs
// at most 3n UTF-8 bytes and a NUL, and the raw texts are disjoint and at
// least a node header apart, so the slots never overlap and a query writes
// only its own slot.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/checked_cursor.h"

namespace gpvi::version {

inline constexpr std::uint32_t kTrailerMagic = 0x38565047;  // "GPV8"
inline constexpr std::uint64_t kTrailerBytes = 12;
// A root wLength is 16 bits: no version block is longer.
inline constexpr std::uint32_t kLargestBlock = 0xFFFF;

// The bytes a caller allocates for a raw block of `rawLength` bytes.
std::uint64_t QueryBlockBytes(std::uint32_t rawLength);

// Lays `raw` out in `destination`, writing nothing past its end. When the
// destination is too small for all of it the raw block is cut until it fits
// with its room (the copy's root wLength says so): what it still holds can
// be queried. Fails when not even a node header fits.
bool BuildQueryBlock(ByteView raw, std::span<std::uint8_t> destination);

struct Answer {
  const std::uint8_t* pointer = nullptr;
  std::uint32_t length = 0;
};

// Answers a query path over a block laid out by BuildQueryBlock, whose size
// the trailer gives: "\" the fixed record (length 52), "\StringFileInfo\..."
// a text converted into the room (length the stored wValueLength, never
// past the block), anything else the value's raw bytes.
std::optional<Answer> QueryValue(std::uint8_t* block, std::string_view path);

}  // namespace gpvi::version
