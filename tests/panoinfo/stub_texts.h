// SPDX-License-Identifier: MIT
// Answers of the stub library that stands in for GetPanoVersionInfo in
// panoinfo's tests: bytes a real library could hand back from a hostile
// version resource or Win.ini, to show that panoinfo's JSON stays valid.
// The stub exports every query of the catalogue; those not listed here
// answer kStubDefaultText.
#pragma once

#include <array>
#include <string_view>

namespace gpvi::test {

struct StubText {
  std::string_view name;
  std::string_view text;  // a string literal, so zero-terminated
};

inline constexpr std::array kStubTexts = {
    StubText{"TQGetPanoInstallPath", "C:\\Program Files\\\"Quoted\""},
    StubText{"TQGetPanoComments", "line one\nline two\ttab\r\x01\x1f\x7f"},
    StubText{"TQGetPanoCompanyName", "\xa9 cp1252 copyright, not UTF-8"},
    StubText{"TQGetPanoFileDescription", "\xc2\xa9 UTF-8 copyright"},
    StubText{"TQGetPanoFileVersion1", "\xe2\x82"},
    StubText{"TQGetPanoFileVersion2", "1.2.3.4"},
    StubText{"TQGetPanoInternalName", "\xed\xa0\x80 surrogate"},
    StubText{"TQGetPanoLegalCopyRight", "\xc0\xaf overlong"},
    StubText{"TQGetPanoLegalTradeMarks", "\xf4\x90\x80\x80 above U+10FFFF"},
    StubText{"TQGetPanoOriginalFileName", "\xf0\x9f\x98\x80 emoji"},
    StubText{"TQGetPanoPrivateBuild", ""},
    StubText{"TQGetPanoProductName", "No Win.ini entry found"},
    StubText{"TQGetPanoProductVersion", "\x1b[31mred\x1b[0m"},
    StubText{"TQGetPanoSpecialBuild", "\xff\xfe"},
    StubText{"TQGetQVFileDescription", "\\u0000 literal"},
    StubText{"TQGetQVFileVersion1", "\xe2\x80\xa8 line separator"},
    StubText{"TQGetQVOriginalFileName", "x\x80y"},
    StubText{"TQGetForgeFileDescription", "\xef\xbf\xbd replacement"},
    StubText{"TQGetForgeFileVersion1", "\xf0\x9f\x98"},
    StubText{"TQGetForgeOriginalFileName", "\xc2\x9b" "2J C1 CSI"},
    StubText{"TQGetQVK3AboutVersion", "\xe0\x9f\xbf overlong three"},
};

inline constexpr std::string_view kStubDefaultText = "stub answer";

constexpr std::string_view StubTextFor(std::string_view name) {
  for (const auto& stub : kStubTexts) {
    if (stub.name == name) return stub.text;
  }
  return kStubDefaultText;
}

}  // namespace gpvi::test
