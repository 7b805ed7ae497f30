// SPDX-License-Identifier: MIT
// UTF-8, the 8-bit code page of this platform. One reading for every
// caller: the name mapping, the Win.ini stand-in and panoinfo's JSON all tell
// well-formed UTF-8 from other bytes with the functions below; other bytes
// are the user's ANSI code page (ansi_code_page.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// Length of the well-formed UTF-8 sequence at text[at], or 0 when the byte
// there starts none. Follows the Unicode standard's table of well-formed
// byte sequences: shortest forms only, no surrogates, nothing above
// U+10FFFF, so the second byte's range depends on the first.
constexpr std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80U) return 1;
  std::size_t length = 0;
  std::uint8_t secondLow = 0x80U;
  std::uint8_t secondHigh = 0xBFU;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    if (lead == 0xE0U) secondLow = 0xA0U;   // overlong below U+0800
    if (lead == 0xEDU) secondHigh = 0x9FU;  // surrogates
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    if (lead == 0xF0U) secondLow = 0x90U;   // overlong below U+10000
    if (lead == 0xF4U) secondHigh = 0x8FU;  // above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(1) < secondLow || byte(1) > secondHigh) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0U) != 0x80U) return 0;
  }
  return length;
}

constexpr bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Whether every byte of `text` is ASCII, and so the same text in UTF-8 and
// in Windows-1252, cut anywhere at a character's start. Eight bytes at a
// time: most texts are ASCII, and this is asked of every one.
inline bool IsAscii(std::string_view text) {
  std::uint64_t bits = 0;
  std::size_t at = 0;
  for (; text.size() - at >= sizeof bits; at += sizeof bits) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    bits |= word;
  }
  for (; at < text.size(); ++at) bits |= static_cast<std::uint8_t>(text[at]);
  return (bits & 0x8080808080808080ULL) == 0;
}

}  // namespace gpvi
