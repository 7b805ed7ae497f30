// SPDX-License-Identifier: MIT
// Letter case as Windows ignores it in file names, module names, profile
// names and version keys here: only the 26 ASCII letters fold; every other
// byte is itself (0xC4 and 0xE4 stay different).
#pragma once

#include <cstdint>
#include <string_view>

namespace gpvi {

constexpr std::uint8_t FoldAscii(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c - 'A' + 'a') : c;
}

constexpr char FoldAsciiCase(char c) {
  return static_cast<char>(FoldAscii(static_cast<std::uint8_t>(c)));
}

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  }
  return true;
}

}  // namespace gpvi
