// SPDX-License-Identifier: MIT
#include "platform/text/unicode_case.h"

#include <algorithm>
#include <cstdint>

#include "platform/checked_cursor.h"
#include "platform/text/upper_case_table.h"
#include "platform/text/utf8_decoder.h"

namespace gpvi {
namespace {

constexpr char32_t AsciiUpper(char32_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// The table maps ASCII as AsciiUpper does and nothing else into ASCII (the
// measurement showed no such mapping), so that ASCII letters, the common
// case, never look it up, and an ASCII name can only equal an ASCII one.
constexpr bool TableKeepsAsciiApart() {
  for (const text_case::UpperCaseRun& run : text_case::kUpperCaseRuns) {
    for (unsigned i = 0; i < run.count; ++i) {
      const unsigned from = run.first + i * run.stride;
      const unsigned to = (from + run.delta) & 0xFFFFU;
      if ((from < 0x80) != (to < 0x80) || (from < 0x80 && to != AsciiUpper(from))) return false;
    }
  }
  return true;
}
static_assert(TableKeepsAsciiApart());

}  // namespace

char32_t UpperCaseInNames(char32_t c) {
  if (c < 0x80) return AsciiUpper(c);
  if (c > 0xFFFF) return c;
  const auto& runs = text_case::kUpperCaseRuns;
  // The last run that starts at or before `c`.
  const auto after = std::upper_bound(runs.begin(), runs.end(), c,
                                      [](char32_t value, const text_case::UpperCaseRun& run) {
                                        return value < run.first;
                                      });
  if (after == runs.begin()) return c;
  const text_case::UpperCaseRun& run = *(after - 1);
  const char32_t offset = c - run.first;
  if (offset % run.stride != 0 || offset / run.stride >= run.count) return c;
  return (c + run.delta) & 0xFFFFU;
}

bool EqualIgnoringCaseInNames(std::string_view a, std::string_view b) {
  const ByteView left(reinterpret_cast<const std::uint8_t*>(a.data()), a.size());
  const ByteView right(reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const DecodedCharacter x = NextUtf8OfText(*left.From(i));
    const DecodedCharacter y = NextUtf8OfText(*right.From(j));
    if (UpperCaseInNames(x.code) != UpperCaseInNames(y.code)) return false;
    i += x.length;
    j += y.length;
  }
  return i == a.size() && j == b.size();
}

}  // namespace gpvi
