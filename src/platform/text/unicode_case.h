// SPDX-License-Identifier: MIT
// Letter case as Windows ignores it in file names, past ASCII too, as Wine's
// file functions showed (tests/paths/oracle/case-oracle.sh): two names are
// equal when they are equal character by character once every character is
// taken in its upper-case form from the one table Windows keeps for this,
// RtlUpcaseUnicodeChar's (upper_case_table.h). That table holds Unicode's
// simple upper-case mappings of the Basic Multilingual Plane, less those
// that would take a letter into ASCII (ı, ſ and the Kelvin sign stay
// themselves), final sigma, the title-case digraphs and the Greek symbol
// forms; a character past U+FFFF is always itself. So "über" finds "Über",
// "кво" "Кво" and "σο" "Σο", while ς, ß, ẞ, ı, İ and ǅ find only
// themselves. Names are not normalised: a precomposed "é" does not find "e"
// followed by a combining accent. (Section and key names in Win.ini fold
// ASCII letters only, ascii_case.h, as Wine's profile functions do.)
#pragma once

#include <string_view>

namespace gpvi {

// The upper-case form of `c` in a file name.
char32_t UpperCaseInNames(char32_t c);

// Whether two UTF-8 file names are equal without regard to case as Windows
// compares them. Bytes that are no well-formed UTF-8 read as Wine reads a
// Unix name that holds them, each broken piece a U+FFFD (NextUtf8OfText: a
// lead byte too near the end takes the rest with it), so a name with U+FFFD
// in their place finds them, as under Wine.
bool EqualIgnoringCaseInNames(std::string_view a, std::string_view b);

}  // namespace gpvi
