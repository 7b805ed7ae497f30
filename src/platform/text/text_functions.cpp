// SPDX-License-Identifier: MIT
// The three 8-bit text functions, as KERNEL32 defines them for ASCII text.
#include <cstring>

#include "platform/text/ascii_case.h"
#include "platform/win32_functions.h"

// Whole-text comparison that ignores the case of ASCII letters; other bytes
// compare by value. A null text orders before every other and leaves the
// last error alone, as under Wine.
int lstrcmpiA(LPCSTR first, LPCSTR second) noexcept {
  if (first == nullptr || second == nullptr) {
    if (first == second) return 0;
    return first == nullptr ? -1 : 1;
  }
  for (std::size_t i = 0;; ++i) {
    const auto a = gpvi::FoldAscii(static_cast<std::uint8_t>(first[i]));
    const auto b = gpvi::FoldAscii(static_cast<std::uint8_t>(second[i]));
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
}

UINT GetACP() noexcept { return CP_UTF8; }

// A null text on either side is refused as Windows refuses it (measured
// under Wine, tests/text/oracle/compare-text-functions.sh): nothing is
// written, the last error is 87 and the result null. (Windows also catches
// a pointer to memory it may not touch; here only null is recognised.)
LPSTR lstrcpyA(LPSTR destination, LPCSTR source) noexcept {
  if (destination == nullptr || source == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::memmove(destination, source, std::strlen(source) + 1);
  return destination;
}

LPSTR lstrcatA(LPSTR destination, LPCSTR source) noexcept {
  if (destination == nullptr || source == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  lstrcpyA(destination + std::strlen(destination), source);
  return destination;
}
