// The characters the profile functions trim around names and values.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text/ascii_case.h"

namespace gpvi::profile {

// Tab, LF, VT, FF, CR, space and ^Z (the DOS end-of-file mark that old
// editors and CD-ROM copies leave in ini files). The no-break space 0xA0 is
// not one of them: Windows keeps it.
constexpr bool IsBlank(std::uint8_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1A;
}

// A CR anywhere ends a line, as an LF does.
constexpr bool IsLineEnd(std::uint8_t c) { return c == '\n' || c == '\r'; }

constexpr std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(static_cast<std::uint8_t>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(static_cast<std::uint8_t>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace gpvi::profile
