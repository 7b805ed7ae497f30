// SPDX-License-Identifier: MIT
// UTF-8 read as Windows' MultiByteToWideChar reads it under Wine: the one
// decoder of the Win.ini stand-in (a file behind a UTF-8 byte-order mark)
// and of the text layer's code page 65001.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/checked_cursor.h"

namespace gpvi {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One decoded character: the bytes it took, none when more are needed to
// tell what it is.
struct DecodedCharacter {
  std::size_t length = 0;
  char32_t code = 0;
};

// A lead and its first continuation hold the top bits of the character:
// enough to see an overlong form, a surrogate or a value past U+10FFFF.
constexpr bool Utf8FirstContinuationBreaks(std::size_t length, char32_t bits) {
  if (length == 3) return bits < 0x20 || (bits >= 0x360 && bits <= 0x37F);
  if (length == 4) return bits < 0x10 || bits > 0x10F;
  return false;
}

// The bytes of the sequence a lead byte starts: 2, 3 or 4 for C2..F4,
// else 1 (ASCII, or a byte that starts no sequence).
constexpr std::size_t Utf8LeadLength(std::uint8_t lead) {
  if (lead < 0xC2 || lead > 0xF4) return 1;
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

// The character at the start of `in`, which holds at least one byte;
// `atEnd` when the text ends where `in` does. A sequence breaks where Wine's
// decoder finds it broken, and each broken piece is one U+FFFD: a byte that
// cannot begin a character (a continuation, C0, C1, F5 to FF) alone; a lead
// with a first continuation that Utf8FirstContinuationBreaks, both; a lead
// and the continuations before a byte that is none (that byte starts
// afresh) or before the end of the text.
constexpr DecodedCharacter NextUtf8(ByteView in, bool atEnd) {
  const std::uint8_t lead = in.U8(0).value_or(0);
  if (lead < 0x80) return {1, lead};
  const std::size_t length = Utf8LeadLength(lead);
  if (length == 1) return {1, kReplacementCharacter};
  char32_t code = lead & (0x7FU >> length);
  for (std::size_t at = 1; at < length; ++at) {
    const auto byte = in.U8(at);
    if (!byte) return atEnd ? DecodedCharacter{at, kReplacementCharacter} : DecodedCharacter{};
    if ((*byte & 0xC0U) != 0x80U) return {at, kReplacementCharacter};
    code = (code << 6U) | (*byte & 0x3FU);
    if (at == 1 && Utf8FirstContinuationBreaks(length, code)) return {2, kReplacementCharacter};
  }
  return {length, code};
}

// The character at the start of `in`, a whole text's rest, as
// MultiByteToWideChar reads it: as NextUtf8 reads it, except that a lead
// with fewer bytes left than its sequence needs takes all of them into its
// U+FFFD, whatever they are ("a" F0 "bc" is "a" U+FFFD). The Win.ini reader
// keeps such bytes instead (NextUtf8 at the end of the file).
constexpr DecodedCharacter NextUtf8OfText(ByteView in) {
  const std::size_t length = Utf8LeadLength(in.U8(0).value_or(0));
  if (in.size() < length) return {in.size(), kReplacementCharacter};
  return NextUtf8(in, true);
}

}  // namespace gpvi
