// SPDX-License-Identifier: MIT
// The query paths of a version block: components separated by '\', runs of
// separators counting as one. A version string's path is
// "\StringFileInfo\llllcccc\key": the string table of one translation (its
// language, then its code page, in lower-case hex as Windows' own callers
// write it) and the key in that table. The reader writes such paths, the
// block walk and the 8-bit text conversion read them, and so does the
// explanation: this is the one place for their form.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/text/ascii_case.h"

namespace gpvi {

inline constexpr std::string_view kStringFileInfo = "StringFileInfo";

// The next component of `path`, which loses it and the separators before
// it; empty when no component is left.
constexpr std::string_view NextPathComponent(std::string_view& path) {
  const std::size_t begin = path.find_first_not_of('\\');
  if (begin == std::string_view::npos) {
    path = {};
    return {};
  }
  path.remove_prefix(begin);
  const std::size_t end = std::min(path.find('\\'), path.size());
  const std::string_view component = path.substr(0, end);
  path.remove_prefix(end);
  return component;
}

// The first component names StringFileInfo (ASCII letter case ignored):
// the texts, which Windows' 8-bit function converts and nothing else.
constexpr bool IsStringFileInfoPath(std::string_view path) {
  return EqualIgnoringAsciiCase(NextPathComponent(path), kStringFileInfo);
}

struct StringPath {
  std::string_view table;  // "llllcccc"
  std::string_view key;
};

// The table and key of a version string's path; nothing for any other path.
constexpr std::optional<StringPath> ParseStringPath(std::string_view path) {
  if (!EqualIgnoringAsciiCase(NextPathComponent(path), kStringFileInfo)) return std::nullopt;
  const std::string_view table = NextPathComponent(path);
  const std::string_view key = NextPathComponent(path);
  if (key.empty() || !NextPathComponent(path).empty()) return std::nullopt;
  return StringPath{table, key};
}

// Writes the path of `key` in the table of `language` and `codePage` into
// `out`, terminated; false, with nothing written, when it does not fit (a
// cut key would name another key).
inline bool FormatStringPath(std::uint16_t language, std::uint16_t codePage, std::string_view key,
                             std::span<char> out) {
  static constexpr char kHex[] = "0123456789abcdef";
  constexpr std::size_t kPrefix = 1 + kStringFileInfo.size() + 1;  // "\StringFileInfo\"
  constexpr std::size_t kTable = 8;
  if (out.size() < kPrefix + kTable + 1 + 1 || key.size() > out.size() - kPrefix - kTable - 2) {
    return false;
  }
  char* at = out.data();
  *at++ = '\\';
  at = std::copy(kStringFileInfo.begin(), kStringFileInfo.end(), at);
  *at++ = '\\';
  const std::uint32_t table = (std::uint32_t{language} << 16U) | codePage;
  for (std::size_t i = 0; i < kTable; ++i) *at++ = kHex[(table >> (4 * (kTable - 1 - i))) & 0xFU];
  *at++ = '\\';
  at = std::copy(key.begin(), key.end(), at);
  *at = '\0';
  return true;
}

}  // namespace gpvi
