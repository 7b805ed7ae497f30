// SPDX-License-Identifier: MIT
// The ANSI code pages of the text layer in the cases that matter: a name in
// each script, the trail bytes that look like ASCII, the bytes a code page
// leaves undefined, lead bytes without a trail, the widths WideCharToMultiByte
// writes, and the code page chosen from the environment. Every value here is
// Wine's answer (tests/text/oracle/); code_page_oracle_test.cpp holds the
// layer to every answer of a fresh measurement.
#include "platform/text/ansi_code_page.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <array>
#include <string>
#include <vector>

#include "platform/text/utf8_encoding.h"
#include "text/locale_environment.h"

namespace {

using gpvi::ansi::AnsiWidth;
using gpvi::ansi::AnsiCodePage;
using gpvi::ansi::ChooseAnsiCodePage;
using gpvi::ansi::DecodeToUtf8;
using gpvi::ansi::IsLeadByte;
using gpvi::ansi::kMaxUtf8PerAnsiByte;
using gpvi::ansi::LocaleSource;
using gpvi::test::LocaleEnvironment;

std::string Decode(unsigned codePage, std::string_view bytes) {
  std::string out(kMaxUtf8PerAnsiByte * bytes.size(), '\0');
  const auto decoded = DecodeToUtf8(codePage, bytes, out);
  EXPECT_EQ(decoded.consumed, bytes.size());
  out.resize(decoded.written);
  return out;
}

TEST(AnsiCodePage, DecodesEachCodePageAsWindowsDoes) {
  struct Case {
    const char* what;
    unsigned codePage;
    std::string_view bytes;
    std::string_view utf8;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"a folder name in Thai", 874, "\xE4\xB7\xC2", "ไทย"},
      {"in Polish", 1250, "\xA3\xF3\x64\x9F", "Łódź"},
      {"in Russian", 1251, "\xCA\xE2\xEE\xF0\xE2\xE5\xEB \xD1\xE8\xF1\xF2\xE5\xEC\xF1",
       "Кворвел Системс"},
      {"in German", 1252, "Gr\xF6\xDF" "e \x80", "Größe €"},
      {"in Greek", 1253, "\xC5\xEB\xEB\xDC\xE4\xE1", "Ελλάδα"},
      {"in Turkish", 1254, "\xDD\xFE\xE7i", "İşçi"},
      {"in Hebrew", 1255, "\xF9\xEC\xE5\xED", "שלום"},
      {"in Arabic", 1256, "\xE3\xD1\xCD\xC8\xC7", "مرحبا"},
      {"in Lithuanian", 1257, "\xD0iauli\xF8", "Šiaulių"},
      // ê, then the dot below as a mark of its own: Wine composes nothing.
      {"in Vietnamese", 1258, "Vi\xEA\xF2t", "Viê\u0323t"},
      {"in Japanese, 0x5C second bytes", 932, "\x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6",
       "ソフト表示"},
      {"in Chinese", 936, "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4", "简体中文"},
      {"in Korean, with the extension's 똠", 949, "\x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF", "똠방각하"},
      {"in traditional Chinese, 功 A5 5C", 950, "\xA5\x5C\xAF\xE0\xAA\xED", "功能表"},
      {"UTF-8 as it stands", 65001, "Gr\xC3\xB6\xC3\x9F" "e \xF0\x9F\x98\x80", "Größe 😀"},

      // The bytes a code page leaves undefined: C1 controls and private use.
      {"1252's undefined bytes", 1252, "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"1253's", 1253, "\xAA\xD2\xFF", "\uF8F9\uF8FA\uF8FB"},
      {"874's", 874, "\xDB\xFC", "\uF8C1\uF8C5"},
      {"1255's", 1255, "\xD9\xFB", "\uF88D\uF894"},
      {"932's single bytes", 932, "\x80\xA0\xA1\xDF\xFD", "\xC2\x80\uF8F0\uFF61\uFF9F\uF8F1"},
      {"936's", 936, "\x80\xFF", "€\uF8F5"},
      {"user-defined pairs", 949, "\xC9\xA1\xFE\xA1", "\uE000\uE05E"},
      {"932's NEC and IBM rows", 932, "\x87\x40\xED\x40\xFA\x40", "①纊ⅰ"},

      // Lead bytes: alone at the end, before a NUL (no trail), before a
      // byte no pair has (both taken, the default character).
      {"932 lead at the end", 932, "a\x83", "a\u30FB"},
      {"936 lead at the end", 936, "a\x81", "a?"},
      {"a lead before a NUL", 932, "\x83\0b"sv, "\u30FB\0b"sv},
      {"an invalid trail taken with its lead", 932, "\x81\x20z", "\u30FBz"},
      {"an invalid trail in 950", 950, "\xA1\x7F" "b", "?b"},
      {"a lead as a trail", 936, "\x81\x81\x81", "亖?"},

      // UTF-8 that breaks: each broken piece is one U+FFFD, and a lead cut
      // short by the end of the text takes the rest.
      {"overlong and surrogate", 65001, "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80",
       "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", 65001, "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD"},
      {"a lead before a byte that is no continuation", 65001, "\xE2\x82" "b", "\uFFFD" "b"},
      {"a lead cut short by the end", 65001, "a\xF0" "bc", "a\uFFFD"},

      {"an unknown code page is 1252", 12345, "\x80\xFF", "€ÿ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.codePage, c.bytes), c.utf8);
  }
}

TEST(AnsiCodePage, DecodesWholeCharactersIntoTheRoomThereIs) {
  struct Case {
    unsigned codePage;
    std::string_view bytes;
    std::size_t room;
    std::size_t consumed;
    std::string_view written;
  };
  const Case cases[] = {
      {932, "\x83\x5C" "A", 4, 3, "ソA"},
      {932, "\x83\x5C" "A", 3, 2, "ソ"},
      {932, "\x83\x5C" "A", 2, 0, ""},
      {1252, "a\x80", 3, 1, "a"},
      {65001, "a\xF0\x9F\x98\x80", 4, 1, "a"},
      {65001, "a\xF0\x9F", 3, 1, "a"},  // U+FFFD needs three
      {1251, "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes) + " into " + std::to_string(c.room));
    std::array<char, 8> out{};
    out.fill('#');
    const auto decoded = DecodeToUtf8(c.codePage, c.bytes, std::span(out).first(c.room));
    EXPECT_EQ(decoded.consumed, c.consumed);
    EXPECT_EQ(std::string_view(out.data(), decoded.written), c.written);
    EXPECT_EQ(out[c.room], '#');  // nothing past the room
  }
}

TEST(AnsiCodePage, LeadBytesAreThoseOfDoubleByteCodePages) {
  for (const unsigned codePage : {874U, 1250U, 1252U, 1258U, 65001U, 0U}) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      EXPECT_FALSE(IsLeadByte(codePage, static_cast<std::uint8_t>(byte))) << codePage << " " << byte;
    }
  }
  struct Case {
    unsigned codePage;
    std::uint8_t byte;
    bool lead;
  };
  const Case cases[] = {
      {932, 0x80, false}, {932, 0x81, true}, {932, 0x9F, true},  {932, 0xA0, false},
      {932, 0xDF, false}, {932, 0xE0, true}, {932, 0xFC, true},  {932, 0xFD, false},
      {936, 0x80, false}, {936, 0x81, true}, {936, 0xFE, true},  {936, 0xFF, false},
      {949, 0x81, true},  {950, 0x81, true}, {950, 0x7F, false}, {950, 0x5C, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLeadByte(c.codePage, c.byte), c.lead) << c.codePage;
}

TEST(AnsiCodePage, WidthIsWhatWindowsWrites) {
  struct Case {
    unsigned codePage;
    char32_t c;
    std::size_t width;
  };
  const Case cases[] = {
      {932, U'A', 1},      {932, U'ソ', 2},     {932, U'\uFF61', 1},  // half-width katakana
      {932, U'¥', 1},      {932, U'¢', 2},      // best fit: 5C, and 81 91
      {932, 0xD800, 1},    {932, 0x1F600, 2},   {932, 0x110000, 1},
      {936, U'€', 1},      {936, U'\u0080', 1}, {936, U'中', 2},
      {949, U'똠', 2},     {949, U'·', 2},      {950, U'功', 2},      {950, U'¢', 2},
      {1251, U'К', 1},     {1252, U'α', 1},     {1252, 0x10FFFF, 2},  {12345, U'中', 1},
      {65001, U'A', 1},    {65001, U'ö', 2},    {65001, U'€', 3},     {65001, 0xDFFF, 3},
      {65001, 0x1F600, 4}, {65001, 0x110000, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiWidth(c.codePage, c.c), c.width) << c.codePage << " U+" << std::hex << +c.c;
  }
}

struct Assignment {
  const char* name;
  const char* value;
};

// Names read as LC_ALL's text, which decides whether or not the machine has
// the locale: the codeset ignored, the modifiers Wine knows, and names that
// are no Debian locale.
TEST(AnsiCodePage, ChoosesByTheNameAsWineMapsIt) {
  struct Case {
    const char* name;
    unsigned codePage;
  };
  const Case cases[] = {
      {"ru_RU.UTF-8", 1251}, {"ru_RU.KOI8-R", 1251}, {"ja_JP.EUC-JP", 932}, {"zh_TW.Big5", 950},
      {"ko_KR.UTF-8", 949},  {"zh_CN.GB18030", 936}, {"th_TH", 874},        {"vi_VN", 1258},
      {"el_GR@euro", 1253},  {"hi_IN", 65001},       {"ka_GE", 65001},      {"ckb_IQ", 1256},
      // Modifiers: a script, a variant, a language; others ignored.
      {"sr_RS@latin", 1250}, {"sr_RS@cyrillic", 1251}, {"sr_RS", 1252}, {"uz_UZ@cyrillic", 1251},
      {"uz_UZ", 1252},       {"be_BY@latin", 1252},   {"mn_MN", 1251},  {"mn_MN@mongolian", 65001},
      {"pa_PK@arabic", 1256}, {"pa_IN@gurmukhi", 65001}, {"ru_RU@latin", 1252},
      {"ru_RU@foo", 1251},   {"ru_RU@saaho", 1252},   {"ru_RU@", 1251}, {"sr_RS@Latin", 1252},
      {"sr_RS@latin.UTF-8", 1252}, {"ru@latin_RU", 1251}, {"ru.UTF-8_RU", 1251},
      // Outside Debian's list.
      {"ru", 1251}, {"ja", 932}, {"zh", 936}, {"RU_ru", 1251}, {"ru-RU", 1251}, {"zh-Hant", 950},
      {"sr_Latn_RS", 1250}, {"zh_TW_radstr", 950}, {"de-DE-phoneb", 1252}, {"ru_XX", 1252},
      {"xx_RU", 1252}, {"ru_RU_RU", 1252}, {"ru RU", 1252}, {"ru_", 1252}, {"_RU", 1252},
      {"garbage!!", 1252}, {"C", 1252}, {"POSIX", 1252}, {"C.UTF-8", 1252}, {"tı_RU", 1252},
  };
  LocaleEnvironment environment;
  for (const Case& c : cases) {
    environment.Set("LC_ALL", c.name);
    EXPECT_EQ(ChooseAnsiCodePage().codePage, c.codePage) << c.name;
    EXPECT_EQ(AnsiCodePage(), c.codePage) << c.name;
  }
  // Wine reads a name of at most 84 bytes.
  const std::string name = "ru_RU." + std::string(78, 'x');
  environment.Set("LC_ALL", name);
  EXPECT_EQ(ChooseAnsiCodePage().codePage, 1251U);
  environment.Set("LC_ALL", name + "x");
  EXPECT_EQ(ChooseAnsiCodePage().codePage, 1252U);
}

// The locales the CTest fixture compiles with localedef, in a folder that
// LOCPATH names: ru_RU.UTF-8 and ja_JP.UTF-8, and nothing else.
bool FixtureLocalesThere() {
  locale_t found = newlocale(LC_CTYPE_MASK, "ja_JP.UTF-8", static_cast<locale_t>(nullptr));
  if (found != static_cast<locale_t>(nullptr)) freelocale(found);
  return found != static_cast<locale_t>(nullptr);
}

TEST(AnsiCodePage, ChoosesByTheVariablesAsWineDoes) {
  struct Case {
    const char* what;
    std::vector<Assignment> variables;
    unsigned codePage;
    LocaleSource source;
    std::string_view locale;
    bool installed;
  };
  const Case cases[] = {
      {"nothing set", {}, 1252, LocaleSource::kNone, "", false},
      {"LANG", {{"LANG", "ru_RU.UTF-8"}}, 1251, LocaleSource::kLang, "ru_RU.UTF-8", true},
      {"the codeset spelled otherwise", {{"LANG", "ru_RU.utf8"}}, 1251, LocaleSource::kLang,
       "ru_RU.utf8", true},
      {"LC_CTYPE before LANG", {{"LANG", "ru_RU.UTF-8"}, {"LC_CTYPE", "ja_JP.UTF-8"}}, 932,
       LocaleSource::kLcCtype, "ja_JP.UTF-8", true},
      {"LC_ALL before both", {{"LANG", "ru_RU.UTF-8"}, {"LC_CTYPE", "ru_RU.UTF-8"},
                              {"LC_ALL", "ja_JP.UTF-8"}}, 932, LocaleSource::kLcAll,
       "ja_JP.UTF-8", true},
      {"empty variables skipped", {{"LANG", "ru_RU.UTF-8"}, {"LC_CTYPE", ""}, {"LC_ALL", ""}},
       1251, LocaleSource::kLang, "ru_RU.UTF-8", true},
      {"LC_MESSAGES and LANGUAGE do not count",
       {{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANGUAGE", "ja_JP"}}, 1251,
       LocaleSource::kLang, "ru_RU.UTF-8", true},
      {"another category's missing locale", {{"LANG", "ru_RU.UTF-8"}, {"LC_TIME", "xx_YY"},
                                             {"LC_MESSAGES", "pl_PL.CP1250"}}, 1251,
       LocaleSource::kLang, "ru_RU.UTF-8", true},
      {"a missing locale from LANG is C", {{"LANG", "pl_PL.CP1250"}}, 1252, LocaleSource::kLang,
       "pl_PL.CP1250", false},
      {"and from LC_CTYPE, LANG or not", {{"LANG", "ru_RU.UTF-8"}, {"LC_CTYPE", "pl_PL.CP1250"}},
       1252, LocaleSource::kLcCtype, "pl_PL.CP1250", false},
      {"from LC_ALL it is read as it is written", {{"LANG", "ru_RU.UTF-8"},
                                                   {"LC_ALL", "pl_PL.CP1250"}}, 1250,
       LocaleSource::kLcAll, "pl_PL.CP1250", false},
      {"the C locale from LC_CTYPE", {{"LANG", "ru_RU.UTF-8"}, {"LC_CTYPE", "C"}}, 1252,
       LocaleSource::kLcCtype, "C", true},
  };
  LocaleEnvironment environment;
  environment.Set("LOCPATH", GPVI_TEST_LOCPATH);
  if (!FixtureLocalesThere()) {
    GTEST_SKIP() << "no locales compiled in " GPVI_TEST_LOCPATH
                 << " (ctest's fixture text_compile_locales makes them with localedef; is it"
                    " installed, with the sources of the locales package?)";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocaleEnvironment scoped;
    scoped.Set("LOCPATH", GPVI_TEST_LOCPATH);
    for (const auto& [name, value] : c.variables) ASSERT_TRUE(scoped.Set(name, value)) << name;
    const auto choice = ChooseAnsiCodePage();
    EXPECT_EQ(choice.codePage, c.codePage);
    EXPECT_EQ(choice.source, c.source);
    EXPECT_EQ(choice.locale, c.locale);
    EXPECT_EQ(choice.installed, c.installed);
    EXPECT_EQ(AnsiCodePage(), c.codePage);
  }
}

}  // namespace
