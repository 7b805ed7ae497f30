// SPDX-License-Identifier: MIT
#include "platform/text/ansi_text.h"

#include <cstdint>

#include "platform/text/ansi_code_page.h"
#include "platform/text/bounded_text.h"
#include "platform/text/utf8_encoding.h"

namespace gpvi {
namespace {

// One character of a UTF-8 text: its bytes and code point, or none at all
// (length 0) where a sequence runs past the text's end. A byte that begins
// no sequence is a character of its own, counted as one byte as it stands
// (code 0): such a text is no stand-in's answer, but a caller's own 8-bit
// text, and no character is longer in an ANSI code page than here.
struct Character {
  std::size_t length = 0;
  char32_t code = 0;
};

Character CharacterAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  if (lead < 0x80U) return {1, lead};
  const std::size_t length = Utf8SequenceLength(text, at);
  if (length == 0) {
    // Cut short by the end (every byte after the lead continues it), or no
    // sequence at all. A lead followed by a byte that continues nothing is
    // a byte of its own wherever the text ends, so a cut of a text never
    // counts longer than the text it was cut from.
    const std::size_t wanted = lead >= 0xF0U ? 4 : lead >= 0xE0U ? 3 : lead >= 0xC2U ? 2 : 1;
    const std::size_t left = text.size() - at;
    bool cutShort = wanted > left && lead <= 0xF4U;
    for (std::size_t i = 1; cutShort && i < left; ++i) {
      cutShort = (static_cast<std::uint8_t>(text[at + i]) & 0xC0U) == 0x80U;
    }
    return cutShort ? Character{} : Character{1, 0};
  }
  char32_t code = lead & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6U) | (static_cast<std::uint8_t>(text[at + i]) & 0x3FU);
  }
  return {length, code};
}

}  // namespace

std::size_t Utf8Within(unsigned codePage, std::string_view text, std::size_t ansiBytes) noexcept {
  std::size_t at = 0;
  std::size_t taken = 0;
  while (at < text.size()) {
    const Character c = CharacterAt(text, at);
    if (c.length == 0) break;
    const std::size_t width = c.code < 0x80 ? 1 : ansi::AnsiWidth(codePage, c.code);
    if (width > ansiBytes - taken) break;
    taken += width;
    at += c.length;
  }
  return at;
}

std::size_t CodePageWithin(unsigned codePage, std::string_view text, std::size_t bytes) noexcept {
  const std::size_t limit = text.size() < bytes ? text.size() : bytes;
  std::size_t at = 0;
  while (at < limit) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    const std::size_t width = ansi::IsLeadByte(codePage, byte) ? 2 : 1;
    if (width > limit - at) break;
    at += width;
  }
  return at;
}

std::size_t AnsiLength(std::string_view text) noexcept {
  if (IsAscii(text)) return text.size();
  const unsigned codePage = ansi::AnsiCodePage();
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Character c = CharacterAt(text, at);
    if (c.length == 0) return length + (text.size() - at);
    length += c.code < 0x80 ? 1 : ansi::AnsiWidth(codePage, c.code);
    at += c.length;
  }
  return length;
}

std::size_t WholeCharactersWithin(std::string_view text, std::size_t ansiBytes) noexcept {
  // No character takes more bytes in an ANSI code page than in UTF-8.
  if (text.size() <= ansiBytes) return text.size();
  if (IsAscii(text.substr(0, ansiBytes + 1))) return ansiBytes;
  return Utf8Within(ansi::AnsiCodePage(), text, ansiBytes);
}

}  // namespace gpvi
