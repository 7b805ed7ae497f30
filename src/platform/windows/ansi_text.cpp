// SPDX-License-Identifier: MIT
// Windows: the 8-bit texts are in the ANSI code page itself, so a text's
// bytes are its length there, and a cut must not part a double-byte
// character: the system's IsDBCSLeadByteEx tells a lead byte, which only a
// walk from the text's start can tell from a trail byte of the same value.
#include <windows.h>

#include "platform/text/bounded_text.h"

namespace gpvi {
namespace {

constexpr bool IsUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

}  // namespace

std::size_t AnsiLength(std::string_view text) noexcept { return text.size(); }

std::size_t WholeCharactersWithin(std::string_view text, std::size_t ansiBytes) noexcept {
  if (text.size() <= ansiBytes) return text.size();
  const UINT codePage = GetACP();
  std::size_t cut = ansiBytes;
  if (codePage == CP_UTF8) {
    // A cut before a continuation byte would split the character it belongs to.
    while (cut > 0 && IsUtf8Continuation(text[cut])) --cut;
    return cut;
  }
  CPINFO info{};
  if (GetCPInfo(codePage, &info) == FALSE || info.MaxCharSize < 2) return cut;
  std::size_t at = 0;
  while (at < ansiBytes) {
    const std::size_t width =
        IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[at])) != FALSE ? 2 : 1;
    if (width > ansiBytes - at) break;
    at += width;
  }
  return at;
}

}  // namespace gpvi
