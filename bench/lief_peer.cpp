// SPDX-License-Identifier: MIT
#include "lief_peer.h"

#include <LIEF/PE.hpp>
#include <LIEF/exception.hpp>
#include <LIEF/logging.hpp>


namespace gpvi::bench {
namespace {

// Fetches one version string through LIEF and returns it as UTF-8. LiefVersionString parses the
// file, steps down to the string tables with a check at each level, and hands the value it finds
// to Utf8. A missing level, a missing key and a caught exception all give an empty string, so the
// caller cannot tell them apart.
std::string Utf8(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Joins a surrogate pair and steps past its low half: D83D DE00 gives 10000 + F400 + 200 =
      // 1F600, in hexadecimal.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

bool LiefAvailable() { return true; }

std::string LiefVersionString(const std::string& path, const std::u16string& key) {
  // A static initialiser runs once, so logging is turned off before the first parse and not again.
  static const bool quiet = [] {
    LIEF::Logger::disable();
    return true;
  }();
  (void)quiet;
  try {
    const std::unique_ptr<LIEF::PE::Binary> binary = LIEF::PE::Parser::parse(path);
    if (!binary || !binary->has_resources()) return {};
    const LIEF::PE::ResourcesManager resources = binary->resources_manager();
    if (!resources.has_version()) return {};
    const LIEF::PE::ResourceVersion version = resources.version();
    if (!version.has_string_file_info()) return {};
    // Tables are tried in order, and the first one that holds the key wins.
    for (const auto& table : version.string_file_info().langcode_items()) {
      const auto& items = table.items();
      const auto found = items.find(key);
      if (found != items.end()) return Utf8(found->second);
    }
  } catch (const LIEF::exception&) {
  } catch (const std::exception&) {
  }
  return {};
}

}  // namespace gpvi::bench
