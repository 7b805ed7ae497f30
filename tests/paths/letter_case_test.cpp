// SPDX-License-Identifier: MIT
// File names compared without regard to letter case as Windows compares
// them past ASCII, as Wine's file functions answered
// (tests/paths/oracle/case-oracle.sh, which also checks every BMP code
// point's upper case against Wine's own table).
#include <gtest/gtest.h>

#include <string>

#include "platform/text/unicode_case.h"

namespace {

using gpvi::EqualIgnoringCaseInNames;

TEST(LetterCaseInNames, NamesMatchAsWindowsMatchesThem) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  const Case cases[] = {
      {"Program Files", "PROGRAM files", true},
      {"abc", "abcd", false},
      {"", "", true},
      // Latin, Cyrillic, Greek, Armenian, Georgian (Mtavruli), Cherokee,
      // fullwidth Latin: one upper-case letter for each small one.
      {"\xC3\x9C" "ber", "\xC3\xBC" "BER", true},                                // Über, üBER
      {"\xD0\x9A\xD0\xB2\xD0\xBE", "\xD0\xBA\xD0\xB2\xD0\xBE", true},            // Кво, кво
      {"\xCE\xA3\xCE\xBF", "\xCF\x83\xCE\xBF", true},                            // Σο, σο
      {"\xD4\xB1", "\xD5\xA1", true},                                            // Ա, ա
      {"\xE1\x83\x90", "\xE1\xB2\x90", true},                                    // ა, Ა
      {"\xE1\x8E\xA0", "\xEA\xAD\xB0", true},                                    // Ꭰ, ꭰ
      {"\xEF\xBD\x81", "\xEF\xBC\xA1", true},                                    // ａ, Ａ
      {"\xC7\x84", "\xC7\x86", true},                                            // Ǆ, ǆ
      // A letter and its upper case may differ in length: ɐ and Ɐ.
      {"\xC9\x90x", "\xE2\xB1\xAFX", true},
      // Windows' table leaves these out: final sigma, sharp s, the Turkish
      // i's, title-case digraphs, and every mapping into ASCII.
      {"\xCF\x82", "\xCE\xA3", false},                                           // ς, Σ
      {"\xCF\x82", "\xCF\x83", false},                                           // ς, σ
      {"\xC3\x9F", "SS", false},                                                 // ß, SS
      {"\xC3\x9F", "\xE1\xBA\x9E", false},                                       // ß, ẞ
      {"\xC4\xB1", "I", false},                                                  // ı, I
      {"\xC4\xB1", "i", false},                                                  // ı, i
      {"\xC4\xB0", "i", false},                                                  // İ, i
      {"\xC4\xB0", "I", false},                                                  // İ, I
      {"\xC7\x85", "\xC7\x84", false},                                           // ǅ, Ǆ
      {"\xC7\x85", "\xC7\x86", false},                                           // ǅ, ǆ
      {"\xE2\x84\xAA", "k", false},                                              // Kelvin, k
      {"\xE2\x84\xAA", "K", false},                                              // Kelvin, K
      {"\xC5\xBF", "s", false},                                                  // ſ, s
      {"\xC5\xBF", "S", false},                                                  // ſ, S
      {"\xC2\xB5", "\xCE\xBC", false},                                           // µ, μ
      // Past U+FFFF nothing folds: Deseret 𐐀 and 𐐨.
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", false},
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\x80", true},
      // No normalisation: é precomposed, and e with a combining acute.
      {"\xC3\xA9", "e\xCC\x81", false},
      // A Unix name that is no UTF-8 reads as Wine reads it, each broken
      // piece one U+FFFD; a lead whose first continuation breaks it goes
      // with it as one piece.
      {"caf\xE9", "CAF\xEF\xBF\xBD", true},
      {"caf\xE9", "caf\xC3\xA9", false},
      {"\xFF\xFE" "ab", "\xEF\xBF\xBD\xEF\xBF\xBD" "AB", true},
      {"x\xC3", "X\xEF\xBF\xBD", true},
      // A lead with fewer bytes left than its sequence needs takes them all.
      {"a\xF0" "bc", "A\xEF\xBF\xBD", true},
      {"a\xF0" "bc", "A\xEF\xBF\xBD" "BC", false},
      {"\xED\xA0\x80z", "\xEF\xBF\xBD\xEF\xBF\xBDZ", true},
      {"\xED\xA0\x80z", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDZ", false},
      {"\xF4\x90\x80\x80w", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDW", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualIgnoringCaseInNames(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualIgnoringCaseInNames(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

}  // namespace
