// SPDX-License-Identifier: MIT
// Exact escapes of panoinfo's JSON strings; that any bytes give valid JSON
// is shown end to end, through a JSON parser, in panoinfo_test.cpp.
#include "json_text.h"

#include <gtest/gtest.h>

namespace gpvi::panoinfo {
namespace {

struct EscapeCase {
  std::string name;
  std::string_view text;
  std::string_view json;
  bool validUtf8;
};

class JsonText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonText, EscapesEveryByteItMust) {
  const auto& c = GetParam();
  std::string out = "sentinel:";
  AppendJsonString(out, c.text);
  EXPECT_EQ(out, "sentinel:" + std::string(c.json));
  EXPECT_EQ(IsValidUtf8(c.text), c.validUtf8);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Table, JsonText,
    ::testing::Values(
        EscapeCase{"Empty", ""sv, R"("")"sv, true},
        EscapeCase{"QuotesAndBackslashes", "C:\\Q \"x\""sv, R"("C:\\Q \"x\"")"sv, true},
        EscapeCase{"ControlCharacters", "\n\t\r\b\f\x01\x1f\x7f"sv, R"("\n\t\r\u0008\u000c\u0001\u001f\u007f")"sv, true},
        EscapeCase{"Nul", "a\0b"sv, R"("a\u0000b")"sv, true},
        EscapeCase{"MultiByte", "\xc2\xa9 \xe2\x80\x93 \xf0\x9f\x98\x80"sv, "\"\xc2\xa9 \xe2\x80\x93 \xf0\x9f\x98\x80\""sv, true},
        // Not UTF-8: each offending byte by itself, the rest kept.
        EscapeCase{"Latin1Byte", "\xa9"sv, R"("\u00a9")"sv, false},
        EscapeCase{"CutShortThenAscii", "\xe2\x82!"sv, R"("\u00e2\u0082!")"sv, false},
        EscapeCase{"OverlongTwoBytes", "\xc0\xaf"sv, R"("\u00c0\u00af")"sv, false},          // overlong '/'
        EscapeCase{"OverlongThreeBytes", "\xe0\x9f\xbf"sv, R"("\u00e0\u009f\u00bf")"sv, false},  // overlong 3-byte
        EscapeCase{"Surrogate", "\xed\xa0\x80"sv, R"("\u00ed\u00a0\u0080")"sv, false},  // surrogate
        EscapeCase{"AboveUnicode", "\xf4\x90\x80\x80"sv, R"("\u00f4\u0090\u0080\u0080")"sv, false},  // > U+10FFFF
        EscapeCase{"CutShortAtEnd", "\xf0\x9f\x98"sv, R"("\u00f0\u009f\u0098")"sv, false},  // cut short
        EscapeCase{"HighestValidBeforeLimits", "\xed\x9f\xbf\xf4\x8f\xbf\xbf"sv, "\"\xed\x9f\xbf\xf4\x8f\xbf\xbf\""sv, true}),
    [](const ::testing::TestParamInfo<EscapeCase>& param) { return param.param.name; });

TEST(JsonHex, TwoLowerCaseDigitsPerByte) { EXPECT_EQ(HexBytes("\x00\xff\x1a"sv), "00ff1a"); }

}  // namespace
}  // namespace gpvi::panoinfo
