// SPDX-License-Identifier: MIT
// Prints the library's upper-case form of every BMP code point, "cp upper"
// in hex, for case-oracle.sh to compare with what Wine answered. Built on
// Linux with the library's own source:
//   c++ -std=c++20 -Isrc case_table_print.cpp src/platform/text/unicode_case.cpp
#include <cstdio>

#include "platform/text/unicode_case.h"

int main() {
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    std::printf("%04x %04x\n", static_cast<unsigned>(c),
                static_cast<unsigned>(gpvi::UpperCaseInNames(c)));
  }
  return 0;
}
