// SPDX-License-Identifier: MIT
#include "test_report.h"

namespace gpvi::wintest {

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Plain char may be signed: without this cast, byte 0xE9 would compare as -23 and print as
    // \xFFFFFFE9.
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5C, so text that holds a literal \x41 cannot pass for an
    // escape.
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
      out += hex;
    }
  }
  return out;
}

bool TestReport::CheckText(const std::string& actual, const std::string& expected,
                           const std::string& what) {
  return Check(actual == expected,
               what + ": got \"" + Escaped(actual) + "\", want \"" + Escaped(expected) + "\"");
}

}  // namespace gpvi::wintest
