// SPDX-License-Identifier: MIT
// JSON string literals for texts that may hold any bytes: the Linux library
// answers in UTF-8, but the DLL's texts are in the ANSI code page and
// another library given with --library may answer anything, so neither
// valid UTF-8 nor the absence of control characters can be assumed.
#pragma once

#include <string>
#include <string_view>

namespace gpvi::panoinfo {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Appends `text` as a quoted JSON string. Well-formed UTF-8 sequences pass
// through; control characters and DEL are escaped; each byte that is not
// part of a well-formed sequence becomes \u00XX, its Latin-1 reading, so the
// output is valid JSON and no byte is silently dropped.
void AppendJsonString(std::string& out, std::string_view text);

// Lower-case hexadecimal, two digits per byte.
std::string HexBytes(std::string_view text);

}  // namespace gpvi::panoinfo
