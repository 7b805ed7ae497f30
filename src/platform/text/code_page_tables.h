// SPDX-License-Identifier: MIT
// The layout of the tables code_page_tables.cpp holds, which
// tests/text/oracle/generate_tables.py writes from a measurement of Wine: the
// pairs of each double-byte code page, the code points each writes in two
// bytes, and the code page of each Windows locale name. The single-byte rows
// are in single_byte_code_pages.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace gpvi::ansi::tables {

// How a segment gives the code points of its trail bytes, the trail at
// `firstTrail` being the first: consecutive code points from `value`
// (kRun); `value` for every trail (kSame, as for the trails a lead leaves
// undefined); one 16-bit code point per trail from wide[value] (kWide); or
// one byte per trail from narrow[value + 2], each added to the base held
// little-endian in narrow[value] and narrow[value + 1] (kNarrow, for code
// points close together but not consecutive).
enum class PairRule : std::uint8_t { kRun, kSame, kWide, kNarrow };

struct PairSegment {
  std::uint8_t firstTrail;
  PairRule rule;
  std::uint16_t value;
};

struct DoubleByteCodePage {
  unsigned codePage;
  // The segments of lead byte 0x80 + i are segments[leadSegments[i]] up to
  // segments[leadSegments[i + 1]], and cover trail bytes 0x01..0xFF in order.
  // A byte with none is no lead byte.
  std::span<const std::uint16_t, 129> leadSegments;
  std::span<const PairSegment> segments;
  std::span<const char16_t> wide;
  std::span<const std::uint8_t> narrow;
  // The code points WideCharToMultiByte writes in two bytes: the block of
  // code point c is twoByteIndex[c >> 8], 0 when none of its 256 code points
  // is, else the block of four 64-bit words from twoByteBlocks[4 * (block -
  // 1)], whose bit (c & 0xFF) says.
  std::span<const std::uint8_t, 256> twoByteIndex;
  std::span<const std::uint64_t> twoByteBlocks;
};

extern const std::array<DoubleByteCodePage, 4> kDoubleByteCodePages;

// A Windows locale name in lower case, its parts joined by '-', and the ANSI
// code page Wine gives a process whose Unix locale maps to it; sorted by
// name. Only the names whose code page is not 1252 are listed.
inline constexpr std::size_t kLocaleNameRoom = 16;  // bytes, the terminating NUL among them

struct LocaleCodePage {
  std::array<char, kLocaleNameRoom> name;
  std::uint16_t codePage;
};

extern const std::span<const LocaleCodePage> kLocaleCodePages;

}  // namespace gpvi::ansi::tables
