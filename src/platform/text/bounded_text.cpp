// SPDX-License-Identifier: MIT
#include "platform/text/bounded_text.h"

#include <cstring>

namespace gpvi {

std::size_t FittingLength(const char* source, std::size_t room) {
  if (room == 0) return 0;
  // strnlen stops at the terminator, so a short text is never read past.
  const std::size_t length = strnlen(source, room);
  // No character takes more bytes in an ANSI code page than here: a text
  // that fits the capacity as it stands fits it there too, and most do.
  const std::size_t limit = AnsiCapacity(room) - 1;
  if (length <= limit) return length;
  return WholeCharactersWithin({source, length}, limit);
}

void CopyFitting(std::span<char> destination, const char* source) {
  if (destination.empty()) return;
  const std::size_t length = FittingLength(source, destination.size());
  std::memcpy(destination.data(), source, length);
  destination[length] = '\0';
}

void AppendFitting(std::span<char> destination, const char* source) {
  const std::size_t used = strnlen(destination.data(), destination.size());
  if (used >= destination.size()) return;
  const std::size_t limit = AnsiCapacity(destination.size()) - 1;
  const std::size_t length = strnlen(source, destination.size() - used);
  std::size_t kept = length;
  if (used + length > limit) {
    const std::size_t taken = AnsiLength({destination.data(), used});
    kept = taken >= limit ? 0 : WholeCharactersWithin({source, length}, limit - taken);
  }
  std::memcpy(destination.data() + used, source, kept);
  destination[used + kept] = '\0';
}

}  // namespace gpvi
