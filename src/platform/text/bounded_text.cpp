#include "platform/text/bounded_text.h"

#include <cstring>

#include "platform/win32.h"

namespace gpvi {
namespace {

constexpr bool IsUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

}  // namespace

std::size_t FittingLength(const char* source, std::size_t capacity) {
  if (capacity == 0) return 0;
  const std::size_t limit = capacity - 1;
  // strnlen stops at the terminator, so a short text is never read past.
  const std::size_t length = strnlen(source, capacity);
  if (length <= limit) return length;
  std::size_t cut = limit;
  // In a single-byte code page every byte is a character; in UTF-8 a cut
  // before a continuation byte would split the character it belongs to.
  if (GetACP() == CP_UTF8) {
    while (cut > 0 && IsUtf8Continuation(source[cut])) --cut;
  }
  return cut;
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
  CopyFitting(destination.subspan(used), source);
}

}  // namespace gpvi
