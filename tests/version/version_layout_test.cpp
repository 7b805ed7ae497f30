// SPDX-License-Identifier: MIT
// Version layouts, as resource compilers and real files lay them out, and
// what each query answers over them.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "version_fixture.h"

namespace gpvi::test {
namespace {

// Builds version resources in many layouts, writes each into a PE file and checks what
// VerQueryValueA answers over the loaded block. Most cases are table rows: a row makes its
// resource, the parameterized test writes and loads it, then compares each query's text and, where
// given, its length. Separate tests cover the fixed record at the root and the translation array,
// which come back as binary data. Texts are expected in UTF-8, while their lengths follow the
// count stored with the UTF-16 value.
struct Expect {
  const char* path;
  std::optional<std::string> text;         // nullopt: the query fails
  // For an ordinary text this is its UTF-16 units plus the terminator, not UTF-8 bytes: "日本語"
  // takes nine bytes in UTF-8 but is expected as 3 + 1 = 4.
  std::optional<UINT> length = std::nullopt;  // checked when given
};

struct LayoutCase {
  const char* name;
  std::function<VersionResource()> make;
  std::vector<Expect> expects;
  // Last and defaulted, so a row names a format only when it wants something other than Pe32.
  PeFormat format = PeFormat::Pe32;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

VersionResource Typical() {
  return TypicalVersion({{"CompanyName", "Acme Corp"}, {"FileVersion", "1.2.3"},
                         {"ProductName", "Pano"}});
}

VersionResource WithStrings(std::vector<VersionString> strings, std::string table = "040904B0") {
  VersionResource r;
  r.stringTables.push_back({std::move(table), std::move(strings)});
  return r;
}

// The change runs after key and value are set, so it can override either or set the writer's
// special fields.
VersionString Quirk(std::string key, std::string value,
                    const std::function<void(VersionString&)>& change) {
  VersionString s = Str(std::move(key), std::move(value));
  change(s);
  return s;
}

// With the terminator, 259 characters make 260, which is MAX_PATH, and 300 go well past it. The
// closing z shows that the end of the longer text arrived.
const std::string k259(259, 'x');
const std::string k300 = std::string(299, 'y') + "z";

// Paths match without regard to ASCII case, and leading, doubled or trailing backslashes make no
// difference. Keys must match whole: both Company and CompanyNames miss CompanyName, and a path
// that goes on below a text fails. This vector and the long strings above must stay ahead of
// kLayouts, which copies them during static initialization in order of definition.
const std::vector<Expect> kTypicalExpects{
    {"\\StringFileInfo\\040904B0\\CompanyName", "Acme Corp", 10},
    {"\\StringFileInfo\\040904b0\\CompanyName", "Acme Corp"},
    {"\\stringfileinfo\\040904b0\\companyname", "Acme Corp"},
    {"\\\\StringFileInfo\\\\040904B0\\\\\\FileVersion", "1.2.3", 6},
    {"StringFileInfo\\040904B0\\ProductName\\", "Pano"},
    {"\\StringFileInfo\\040904B0\\Company", std::nullopt},
    {"\\StringFileInfo\\040904B0\\CompanyNames", std::nullopt},
    {"\\StringFileInfo\\0409\\CompanyName", std::nullopt},
    {"\\StringFileInfo\\040704B0\\CompanyName", std::nullopt},  // no fallback
    {"\\StringFileInfo\\040904E4\\CompanyName", std::nullopt},
    {"\\StringFileInfo\\040904B0\\Comments", std::nullopt},
    {"\\StringFileInfo\\040904B0\\CompanyName\\More", std::nullopt},
    {"\\VarFileInfo\\Translation\\StringFileInfo", std::nullopt},
};

const LayoutCase kLayouts[] = {
    {"TypicalPe32", Typical, kTypicalExpects},
    {"TypicalPe32Plus", Typical, kTypicalExpects, PeFormat::Pe32Plus},
    {"WindresLayout",
     [] {
       VersionResource r = Typical();
       r.unpaddedLastChild = true;
       return r;
     },
     kTypicalExpects},
    {"DotNetLayout",  // VarFileInfo first, wType 0 on the containers
     [] {
       VersionResource r = Typical();
       r.varFileInfoFirst = true;
       r.binaryTypeOnContainers = true;
       return r;
     },
     kTypicalExpects},
    {"NoVarFileInfo",
     [] {
       VersionResource r = Typical();
       // Texts are found by the table named in the path, so they need no translation array. The
       // shared list still holds, because its one Translation path fails with or without the
       // array.
       r.translations.reset();
       return r;
     },
     kTypicalExpects},
    {"LowerCaseTableName",
     [] { return WithStrings({Str("CompanyName", "lower")}, "040904b0"); },
     {{"\\StringFileInfo\\040904B0\\CompanyName", "lower"},
      {"\\StringFileInfo\\040904b0\\CompanyName", "lower"}}},
    {"SeveralTables",
     [] {
       // Each query must reach the table it names, whatever that table's position.
       VersionResource r = WithStrings({Str("FileDescription", "English")});
       r.stringTables.push_back({"040704B0", {Str("FileDescription", "Deutsch")}});
       r.stringTables.push_back({"041104B0", {Str("FileDescription", "日本語")}});
       return r;
     },
     {{"\\StringFileInfo\\040904b0\\FileDescription", "English"},
      {"\\StringFileInfo\\040704b0\\FileDescription", "Deutsch"},
      {"\\StringFileInfo\\041104b0\\FileDescription", "日本語", 4}}},
    {"ValueLengthQuirks",
     [] {
       // The reported length is the stored count, unchanged, even when it is wrong; the text ends
       // at that count or at the first NUL, whichever comes first. "in bytes" has 9 units with its
       // terminator, so a count in bytes says 18 and the text is still whole. A count of 3 cuts
       // "abcdef" to "abc", and a count of 0 gives an empty text.
       return WithStrings({
           Quirk("Bytes", "in bytes", [](VersionString& s) { s.valueLengthInBytes = true; }),
           Quirk("NoNul", "unterminated", [](VersionString& s) { s.omitTerminator = true; }),
           Quirk("Padded", "odd", [](VersionString& s) { s.lengthIncludesPadding = true; }),
           Quirk("ExtraNuls", "ab",
                 [](VersionString& s) {
                   // The explicit 5 keeps the embedded NULs; without it the string would end after
                   // "ab".
                   s.rawValue = std::u16string(u"ab\0\0\0", 5);
                   s.valueLengthOverride = 6;
                 }),
           Quirk("NoCount", "without terminator count",
                 [](VersionString& s) { s.valueLengthOverride = 24; }),
           Quirk("Zero", "stored but not counted",
                 [](VersionString& s) { s.valueLengthOverride = 0; }),
           Quirk("Short", "abcdef", [](VersionString& s) { s.valueLengthOverride = 3; }),
           Quirk("Last", "unterminated last", [](VersionString& s) { s.omitTerminator = true; }),
       });
     },
     {{"\\StringFileInfo\\040904B0\\Bytes", "in bytes", 18},
      {"\\StringFileInfo\\040904B0\\NoNul", "unterminated", 12},
      {"\\StringFileInfo\\040904B0\\Padded", "odd", 4},
      {"\\StringFileInfo\\040904B0\\ExtraNuls", "ab", 6},
      {"\\StringFileInfo\\040904B0\\NoCount", "without terminator count", 24},
      {"\\StringFileInfo\\040904B0\\Zero", "", 0},
      {"\\StringFileInfo\\040904B0\\Short", "abc", 3},
      {"\\StringFileInfo\\040904B0\\Last", "unterminated last", 17}}},
    {"TextsAsStored",
     [] {
       // An empty text still counts its terminator, so its length is 1, unlike the zero count
       // above. Trailing spaces are kept.
       return WithStrings({Str("Empty", ""), Str("Blank", " "), Str("Trailing", "1.0  "),
                           Str("Long259", k259), Str("Long300", k300)});
     },
     {{"\\StringFileInfo\\040904B0\\Empty", "", 1},
      {"\\StringFileInfo\\040904B0\\Blank", " ", 2},
      {"\\StringFileInfo\\040904B0\\Trailing", "1.0  "},
      {"\\StringFileInfo\\040904B0\\Long259", k259, 260},
      {"\\StringFileInfo\\040904B0\\Long300", k300, 301}}},
    {"NonAsciiAndSurrogates",
     [] {
       VersionString lone = Str("Lone", "");
       // Neither surrogate has its partner beside it: 0xD800 is followed by b, and 0xDC00 comes
       // after b. Each becomes one U+FFFD and the letters around them survive.
       lone.rawValue = std::u16string{u'a', char16_t{0xD800}, u'b', char16_t{0xDC00}};
       VersionString end = Str("HighAtEnd", "");
       // With no terminator, the high surrogate is the last unit of the value, so the conversion
       // must not take its other half from whatever follows.
       end.rawValue = std::u16string{u'z', char16_t{0xDBFF}};
       end.omitTerminator = true;
       return WithStrings({Str("LegalCopyright", "© 2026 Ünïcødé"), Str("Emoji", "a😀b"),
                           lone, end, Str("Ключ", "значение")});
     },
     {{"\\StringFileInfo\\040904B0\\LegalCopyright", "© 2026 Ünïcødé", 15},
      {"\\StringFileInfo\\040904B0\\Emoji", "a😀b", 5},
      {"\\StringFileInfo\\040904B0\\Lone", "a\uFFFDb\uFFFD"},
      {"\\StringFileInfo\\040904B0\\HighAtEnd", "z\uFFFD"},
      {"\\StringFileInfo\\040904B0\\Ключ", "значение"},
      {"\\StringFileInfo\\040904B0\\ключ", std::nullopt}}},  // only ASCII folds
};

class VersionLayout : public VersionFiles,
                      public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(VersionLayout, AnswersEachQuery) {
  const LayoutCase& c = GetParam();
  const auto path = Write("layout.dll", BuildPeWithVersion(c.make(), c.format));
  auto block = LoadBlock(path);
  ASSERT_TRUE(block.has_value());
  for (const Expect& e : c.expects) {
    const auto text = QueryText(*block, e.path);
    EXPECT_EQ(text, e.text) << e.path;
    // A failed query has no length to compare, and the check above has already reported an
    // unexpected failure.
    if (text && e.length) {
      EXPECT_EQ(Query(*block, e.path)->length, *e.length) << e.path;
    }
  }
  // Every answer is still intact after the others were written.
  for (const Expect& e : c.expects) {
    if (e.text) {
      EXPECT_EQ(QueryText(*block, e.path), e.text) << e.path << " (again)";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, VersionLayout, ::testing::ValuesIn(kLayouts), CaseName{});

// The fixed record and the translation array come back as stored, inside
// the block; a root value shorter than the record is refused.
TEST_F(VersionFiles, FixedRecordAndTranslations) {
  VersionResource r = TypicalVersion({{"A", "b"}}, 0x00050006, 0x00070008);
  // Each entry holds the language in its low word and the code page in its high word, so
  // 0x04B00409 is stored as the bytes 09 04 B0 04. The zero entry must come back too, which makes
  // 3 * 4 = 12 bytes.
  r.translations = std::vector<std::uint32_t>{0x04B00409, 0x04E40407, 0x00000000};
  auto block = LoadBlock(Write("fixed.dll", BuildPeWithVersion(r, PeFormat::Pe32Plus)));
  ASSERT_TRUE(block.has_value());
  const VS_FIXEDFILEINFO fixed = QueryFixed(*block);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDU);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00050006U);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00070008U);
  EXPECT_EQ(fixed.dwFileOS, 0x00040004U);

  for (const char* path : {"\\VarFileInfo\\Translation", "\\varfileinfo\\TRANSLATION"}) {
    const auto translation = Query(*block, path);
    ASSERT_TRUE(translation.has_value()) << path;
    // Fatal, because the comparison below reads 12 bytes through the pointer.
    ASSERT_EQ(translation->length, 12U);
    EXPECT_GE(translation->pointer, block->data());
    EXPECT_LE(translation->pointer + 12, block->data() + block->size());
    const std::uint8_t expected[] = {0x09, 0x04, 0xB0, 0x04, 0x07, 0x04, 0xE4, 0x04, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(translation->pointer, expected, sizeof expected), 0);
  }
  // An empty path and one made only of backslashes both mean the root, whose record is 13 DWORDs,
  // or 52 bytes.
  for (const char* path : {"", "\\\\"}) {
    const auto root = Query(*block, path);
    ASSERT_TRUE(root.has_value()) << '"' << path << '"';
    EXPECT_EQ(root->length, 52U);
  }
}

struct RootCase {
  const char* name;
  std::function<void(VersionResource&)> change;
  bool rootAnswers;
};

void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }

// The limit is the 52 bytes of VS_FIXEDFILEINFO: a 48-byte value is refused, while a 60-byte one
// answers.
const RootCase kRoots[] = {
    {"Exact", [](VersionResource&) {}, true},
    {"LongerValue", [](VersionResource& r) { r.fixedValueLength = 60; }, true},
    {"ShortValue", [](VersionResource& r) { r.fixedValueLength = 48; }, false},
    {"NoValue", [](VersionResource& r) { r.fixed.reset(); }, false},
};

class VersionRoot : public VersionFiles, public ::testing::WithParamInterface<RootCase> {};

// Texts are still found whatever the root value is.
TEST_P(VersionRoot, RootQueryNeedsAWholeRecord) {
  VersionResource r = TypicalVersion({{"CompanyName", "Acme"}});
  GetParam().change(r);
  auto block = LoadBlock(Write("root.dll", BuildPeWithVersion(r)));
  ASSERT_TRUE(block.has_value());
  const auto root = Query(*block, "\\");
  EXPECT_EQ(root.has_value(), GetParam().rootAnswers);
  if (root) {
    // Holds for the 60-byte value too: the answer is the record's size, not the stored length.
    EXPECT_EQ(root->length, 52U);
  }
  EXPECT_EQ(QueryText(*block, "\\StringFileInfo\\040904b0\\CompanyName"), "Acme");
}

INSTANTIATE_TEST_SUITE_P(Roots, VersionRoot, ::testing::ValuesIn(kRoots), CaseName{});

}  // namespace
}  // namespace gpvi::test
