// SPDX-License-Identifier: MIT
#include "json_text.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/text/utf8_encoding.h"

namespace gpvi::panoinfo {
namespace {

// Writes arbitrary bytes as JSON string literals or as plain hex digits. AppendJsonString walks
// the text one UTF-8 sequence at a time and passes control bytes and malformed bytes to
// AppendUnicodeEscape, which shares this digit table with HexBytes.
constexpr std::array<char, 16> kHexDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

void AppendUnicodeEscape(std::string& out, std::uint8_t value) {
  out += "\\u00";
  out += kHexDigits[value >> 4U];
  out += kHexDigits[value & 0x0FU];
}

}  // namespace

bool IsValidUtf8(std::string_view text) { return IsWellFormedUtf8(text); }

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      AppendUnicodeEscape(out, lead);
      ++at;
      continue;
    }
    if (length > 1) {
      out.append(text.substr(at, length));
    } else if (lead == '"' || lead == '\\') {
      out += '\\';
      out += static_cast<char>(lead);
    } else if (lead == '\n') {
      out += "\\n";
    } else if (lead == '\t') {
      out += "\\t";
    } else if (lead == '\r') {
      out += "\\r";
    } else if (lead < 0x20 || lead == 0x7F) {
      AppendUnicodeEscape(out, lead);
    } else {
      out += static_cast<char>(lead);
    }
    at += length;
  }
  out += '"';
}

std::string HexBytes(std::string_view text) {
  std::string hex;
  hex.reserve(text.size() * 2);
  for (const char c : text) {
    // Where char is signed, 0xE9 would be negative and index outside the table without this cast.
    const auto value = static_cast<std::uint8_t>(c);
    hex += kHexDigits[value >> 4U];
    hex += kHexDigits[value & 0x0FU];
  }
  return hex;
}

}  // namespace gpvi::panoinfo
