// SPDX-License-Identifier: MIT
// Win.ini values for users of every kind of ANSI code page: what an
// installer writes without a byte-order mark is in the code page Wine takes
// from the user's locale, and a buffer's capacity counts bytes of that code
// page. One table, each row asked through GetProfileStringA with LC_ALL set
// to its locale (Wine reads LC_ALL even where the machine lacks the locale).
// Rows were checked against Wine's GetPrivateProfileStringA in the same
// locale with tests/profile/oracle/compare-profile.sh; `wine` is its answer,
// in the code page.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile_reader.h"
#include "profile_test_support.h"

namespace gpvi::test {
namespace {

enum class Form { kBytes, kUtf8Mark, kUtf16Le };

struct Row {
  const char* name;
  const char* locale;
  std::string value;  // of Key in section S; '\n' line ends
  Form form = Form::kBytes;
  DWORD capacity = 131;
  std::string expected;
  // Wine's answer where it differs from ours; 0xA5 is a byte it left
  // unwritten (the oracle's buffer is filled with it).
  std::optional<std::string> wine = std::nullopt;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

std::string Repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

constexpr char kJa[] = "ja_JP.UTF-8";
constexpr char kRu[] = "ru_RU.UTF-8";
// ソ in Windows-932 and in UTF-8: its trail byte is the backslash.
constexpr char kSo932[] = "\x83\x5C";
constexpr char kSoUtf8[] = "\xE3\x82\xBD";
// К in Windows-1251 and in UTF-8.
constexpr char kKa1251[] = "\xCA";
constexpr char kKaUtf8[] = "\xD0\x9A";
const std::string kA129(129, 'a');
const std::string kA128(128, 'a');

// A line longer than the reader reads whole, cut inside a double-byte
// character: the lead byte left alone goes.
constexpr std::size_t kLimit = profile::kLineLimit;
const std::string kCutLineValue = std::string(kSo932) + std::string(kLimit - 7, 'v') + kSo932 + "w";
const std::string kCutLineAnswer = std::string(kSoUtf8) + std::string(kLimit - 7, 'v');

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      // Windows-1251: Кворвел Системс.
      {.name = "CyrillicFolder", .locale = kRu,
       .value = "C:\\Program Files\\\xCA\xE2\xEE\xF0\xE2\xE5\xEB \xD1\xE8\xF1\xF2\xE5\xEC\xF1",
       .expected = "C:\\Program Files\\\xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB "
                   "\xD0\xA1\xD0\xB8\xD1\x81\xD1\x82\xD0\xB5\xD0\xBC\xD1\x81",
       .wine = "C:\\Program Files\\\xCA\xE2\xEE\xF0\xE2\xE5\xEB \xD1\xE8\xF1\xF2\xE5\xEC\xF1"},
      // 130 bytes of 1251 are 130 characters, 260 bytes here.
      {.name = "CyrillicToTheCapacity", .locale = kRu, .value = Repeat(kKa1251, 131),
       .expected = Repeat(kKaUtf8, 130), .wine = Repeat(kKa1251, 130)},
      {.name = "CyrillicMarkedToTheCapacity", .locale = kRu, .value = Repeat(kKaUtf8, 131),
       .form = Form::kUtf16Le, .expected = Repeat(kKaUtf8, 130), .wine = Repeat(kKa1251, 130)},
      // A value that is UTF-8 stays UTF-8 (Wine answers its bytes).
      {.name = "Utf8StaysUtf8", .locale = kRu, .value = "\xD0\x9A\xD0\xB2\xD0\xBE",
       .expected = "\xD0\x9A\xD0\xB2\xD0\xBE"},
      // Characters 1251 lacks take the byte Wine writes for them: "o", "?".
      {.name = "MarkedBeyondTheCodePage", .locale = kRu, .value = "Gr\xC3\xB6\xC3\x9F" "e",
       .form = Form::kUtf8Mark, .expected = "Gr\xC3\xB6\xC3\x9F" "e", .wine = "Gro?e"},
      // Windows-932: ソフト\表示, both ソ and 表 ending in 0x5C.
      {.name = "TrailByteIsNoSeparator", .locale = kJa,
       .value = "C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C\x8E\xA6",
       .expected = "C:\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\\\xE8\xA1\xA8\xE7\xA4\xBA",
       .wine = "C:\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C\x8E\xA6"},
      // A double-byte character across the capacity is not taken.
      {.name = "LeadByteAtTheCapacity", .locale = kJa, .value = kA129 + kSo932 + "b",
       .expected = kA129, .wine = kA129 + "\xA5"},
      {.name = "DoubleBytesToTheCapacity", .locale = kJa, .value = Repeat(kSo932, 130),
       .expected = Repeat(kSoUtf8, 65), .wine = Repeat(kSo932, 65)},
      {.name = "MarkedDoubleBytesToTheCapacity", .locale = kJa, .value = Repeat(kSoUtf8, 130),
       .form = Form::kUtf16Le, .expected = Repeat(kSoUtf8, 65), .wine = Repeat(kSo932, 65)},
      {.name = "MarkedLeadByteAtTheCapacity", .locale = kJa, .value = "a" + Repeat(kSoUtf8, 65),
       .form = Form::kUtf8Mark, .expected = "a" + Repeat(kSoUtf8, 64),
       .wine = "a" + Repeat(kSo932, 64) + "\xA5"},
      {.name = "SmallCapacityBeforeTheLead", .locale = kJa,
       .value = "a" + std::string(kSo932) + "b", .capacity = 3, .expected = "a", .wine = "a\xA5"},
      {.name = "SmallCapacityFitsTheCharacter", .locale = kJa,
       .value = "a" + std::string(kSo932) + "b", .capacity = 4,
       .expected = "a" + std::string(kSoUtf8), .wine = "a" + std::string(kSo932)},
      // Best fit: ö and ß are one byte each in 932, "o" and "s".
      {.name = "MarkedBestFit", .locale = kJa, .value = kA128 + "\xC3\xB6\xC3\x9F" "e",
       .form = Form::kUtf16Le, .expected = kA128 + "\xC3\xB6\xC3\x9F", .wine = kA128 + "os"},
      {.name = "LineCutInsideADoubleByte", .locale = kJa, .value = kCutLineValue,
       .capacity = kLimit + 100, .expected = kCutLineAnswer, .wine = kCutLineValue},
      // Windows-936: 表; Windows-949, the UHC extension: 똠; Windows-950: 功,
      // whose trail byte is 0x5C.
      {.name = "SimplifiedChinese", .locale = "zh_CN.UTF-8", .value = "C:\\\xB1\xED",
       .expected = "C:\\\xE8\xA1\xA8", .wine = "C:\\\xB1\xED"},
      {.name = "KoreanExtension", .locale = "ko_KR.UTF-8", .value = "C:\\\x8C\x63",
       .expected = "C:\\\xEB\x98\xA0", .wine = "C:\\\x8C\x63"},
      {.name = "TraditionalChinese", .locale = "zh_TW.UTF-8", .value = "C:\\\xA5\x5C\\a",
       .expected = "C:\\\xE5\x8A\x9F\\a", .wine = "C:\\\xA5\x5C\\a"},
      {.name = "TraditionalChineseLeadAtTheCapacity", .locale = "zh_TW.UTF-8",
       .value = kA129 + "\xA5\x5C", .expected = kA129, .wine = kA129 + "\xA5"},
      // Windows-1250 and Windows-1253: Zażółć, Ελλάδα.
      {.name = "Polish", .locale = "pl_PL.UTF-8", .value = "Za\xBF\xF3\xB3\xE6",
       .expected = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", .wine = "Za\xBF\xF3\xB3\xE6"},
      {.name = "Greek", .locale = "el_GR.UTF-8", .value = "\xC5\xEB\xEB\xDC\xE4\xE1",
       .expected = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1",
       .wine = "\xC5\xEB\xEB\xDC\xE4\xE1"},
      // Windows-1258 keeps a letter and a tone mark apart, as the folder on
      // disk has them: e and U+0301.
      {.name = "VietnameseToneMarkApart", .locale = "vi_VN.UTF-8", .value = "Ti\xEA\xEC" "ng",
       .expected = "Ti\xC3\xAA\xCC\x81ng", .wine = "Ti\xEA\xEC" "ng"},
      // A locale Windows has as Unicode only: its code page is UTF-8, and a
      // value that is none reads as U+FFFD, three bytes of the capacity.
      {.name = "Utf8CodePage", .locale = "hi_IN.UTF-8", .value = "a\xFF" "b",
       .expected = "a\xEF\xBF\xBD" "b"},
      {.name = "Utf8CodePageCut", .locale = "hi_IN.UTF-8", .value = kA128 + "\xFF",
       .expected = kA128, .wine = kA128 + "\xA5\xA5"},
  };
  return rows;
}

std::string FileOf(const Row& row) {
  const std::string text = "[S]\r\nKey=" + row.value + "\r\n";
  if (row.form == Form::kUtf8Mark) return "\xEF\xBB\xBF" + text;
  if (row.form == Form::kBytes) return text;
  std::string out = "\xFF\xFE";
  for (const char16_t unit : Utf16(text)) {
    out += static_cast<char>(unit & 0xFFU);
    out += static_cast<char>(unit >> 8U);
  }
  return out;
}

class CodePageTable : public testing::TestWithParam<Row> {};

TEST_P(CodePageTable, ReadsAsWindowsDoesInTheUsersCodePage) {
  const Row& row = GetParam();
  const ScopedEnv locale("LC_ALL", row.locale);
  const ScratchDir dir;
  const auto file = dir.path() / "win.ini";
  const ScopedEnv winini("WININI", file.string());
  WriteText(file, FileOf(row));
  const Answer answer = Profile("S", "Key", "def", row.capacity);
  EXPECT_EQ(answer.text, row.expected);
  EXPECT_EQ(answer.count, row.expected.size());
}

// Not a check: with GPVI_PROFILE_ORACLE_DIR set, writes every row as files
// for tests/profile/oracle/compare-profile.sh, which asks Wine.
TEST(CodePageOracle, WriteCases) {
  const char* dir = std::getenv("GPVI_PROFILE_ORACLE_DIR");
  if (dir == nullptr) GTEST_SKIP() << "GPVI_PROFILE_ORACLE_DIR not set";
  // Each locale's questions are numbered from 0.
  std::map<std::string, int> next;
  for (const Row& row : Rows()) {
    WriteOracleCase(dir, row.locale, next[row.locale]++, FileOf(row), "S", "Key", "def",
                    row.capacity, row.name, row.wine.value_or(row.expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, CodePageTable, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace gpvi::test
