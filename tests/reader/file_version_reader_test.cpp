// SPDX-License-Identifier: MIT
// Which files Load reads, and what QueryString copies.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "reader/file_version_reader.h"
#include "support/pe_writer.h"
#include "support/scoped_state.h"

namespace gpvi::test {
namespace {

// None of the texts stored by these tests holds this byte, so a byte that still has this value
// after a query was not written.
constexpr char kPoison = '\x7E';

class ReaderTest : public ::testing::Test {
 protected:
  // Gives the path back as text because Load takes a C string. The string has to outlive the call,
  // which a temporary in the same expression does.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const auto path = dir_ / name;
    WriteBytes(path, bytes);
    return path.string();
  }

  static std::array<char, AnsiRoom(kValueCapacity)> Poisoned() {
    std::array<char, AnsiRoom(kValueCapacity)> buffer{};
    buffer.fill(kPoison);
    return buffer;
  }

  // Must stay above dir_: members are initialised in the order of declaration, and dir_ is taken
  // from this folder's path.
  const ScratchDir scratch_{"gpvi-reader-"};
  const std::filesystem::path dir_ = scratch_.path();
};

// Every way Load can fail is a failure and nothing else: the one caller
// drops a reader whose Load failed.
TEST_F(ReaderTest, FilesWithoutAUsableRecordFailToLoad) {
  // Only the signature is changed afterwards. The strings and the rest of the block stay as in a
  // file that loads, so the failure comes from the signature alone.
  VersionResource badSignature = TypicalVersion({{"CompanyName", "kept"}}, 0x00050006, 0x00070008);
  badSignature.fixed->signature = 0x12345678;
  VersionResource shortRoot = TypicalVersion({{"CompanyName", "short"}});
  // The fixed record takes 52 bytes, so a root value declared as 40 bytes cannot hold it, even
  // though its signature is right.
  shortRoot.fixedValueLength = 40;
  struct Case {
    const char* what;
    std::string name;  // empty: a null name (the host's executable, no PE image)
  };
  const Case cases[] = {
      {"missing file", (dir_ / "missing.exe").string()},
      {"no version resource", Write("plain.exe", BuildPe(PeImage{}))},
      {"wrong signature", Write("bad.exe", BuildPeWithVersion(badSignature))},
      {"root shorter than the record", Write("short.exe", BuildPeWithVersion(shortRoot))},
      {"null name", ""},
  };
  for (const Case& c : cases) {
    // A new reader for each case, so that nothing left by one Load can affect the next.
    FileVersionReader reader;
    EXPECT_FALSE(reader.Load(c.name.empty() ? nullptr : c.name.c_str())) << c.what;
  }
}

// A translation holds the language in its low word and the code page in its high word, while a
// table name puts the language first: 0x04E40407 gives 0x0407 and 0x04E4, hence "040704E4". The
// second entry would name "040904B0" instead.
TEST_F(ReaderTest, TheFirstTranslationNamesTheTable) {
  VersionResource resource = TypicalVersion({{"CompanyName", "German"}});
  resource.stringTables[0].name = "040704E4";
  resource.translations = std::vector<std::uint32_t>{0x04E40407, 0x04B00409};
  FileVersionReader reader;
  ASSERT_TRUE(reader.Load(Write("de.exe", BuildPeWithVersion(resource)).c_str()));
  EXPECT_EQ(reader.language, 0x0407);
  EXPECT_EQ(reader.codePage, 0x04E4);
  auto destination = Poisoned();
  // The key is stored as "CompanyName", so this also needs a lookup that ignores letter case.
  reader.QueryString("companyname", destination);
  EXPECT_STREQ(destination.data(), "German");
  // Only the terminator is written after the text.
  EXPECT_EQ(destination[7], kPoison);

  destination = Poisoned();
  reader.QueryString("ProductName", destination);
  EXPECT_EQ(destination, Poisoned()) << "a missing key touched the destination";
}

// With an empty translation list nothing in the file names a table. Getting the text shows that
// language 0x0409 with code page 0x04E4 is then assumed.
TEST_F(ReaderTest, WithoutATranslationTheDefaultTableIsRead) {
  VersionResource resource = TypicalVersion({{"CompanyName", "Western"}});
  resource.stringTables[0].name = "040904E4";
  resource.translations = std::vector<std::uint32_t>{};
  FileVersionReader reader;
  ASSERT_TRUE(reader.Load(Write("none.exe", BuildPeWithVersion(resource)).c_str()));
  auto destination = Poisoned();
  reader.QueryString("CompanyName", destination);
  EXPECT_STREQ(destination.data(), "Western");
}

TEST_F(ReaderTest, TwoReadersOfOneFileReadTheSameData) {
  const std::string path = Write("twice.exe", BuildPeWithVersion(TypicalVersion({})));
  FileVersionReader first;
  ASSERT_TRUE(first.Load(path.c_str()));
  // The first reader is still alive here, so loading the file again must neither fail nor disturb
  // what the first one holds.
  FileVersionReader second;
  ASSERT_TRUE(second.Load(path.c_str()));
  EXPECT_EQ(first.dwFileVersionMS, second.dwFileVersionMS);
  EXPECT_EQ(first.dwFileVersionLS, second.dwFileVersionLS);
  auto fromFirst = Poisoned();
  auto fromSecond = Poisoned();
  first.QueryString("CompanyName", fromFirst);
  second.QueryString("CompanyName", fromSecond);
  // Whole arrays are compared, so the bytes behind the text must agree too.
  EXPECT_EQ(fromFirst, fromSecond);
}

TEST_F(ReaderTest, AKeyTooLongForTheStringPathFindsNothing) {
  // Cut to fit the path, the key would name this shorter one.
  const std::string key(234, 'k');
  FileVersionReader reader;
  ASSERT_TRUE(reader.Load(
      Write("keys.exe", BuildPeWithVersion(TypicalVersion({{key, "the shorter key"}}))).c_str()));
  auto destination = Poisoned();
  reader.QueryString(key.c_str(), destination);
  EXPECT_STREQ(destination.data(), "the shorter key");
  destination = Poisoned();
  reader.QueryString((key + "kk").c_str(), destination);
  EXPECT_EQ(destination, Poisoned());
}

// A value is cut where Windows cuts it: at 259 bytes of its form in the
// user's ANSI code page, before a character that does not fit whole (the
// DLL under Wine, tests/windows/code_page_probe.cpp, left the first byte
// of such a character, or one of the two '?' of a character past U+FFFF).
TEST_F(ReaderTest, LongValuesAreCutWhereWindowsCutsThem) {
  struct Case {
    const char* locale;  // LC_ALL
    std::string stored;
    std::string expected;
  };
  const std::string a258(258, 'a');
  const std::string table = "\xE8\xA1\xA8";  // 表, two bytes in 932, '?' in 1252
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600, "??" in every code page
  std::string tables129;
  for (int i = 0; i < 129; ++i) tables129 += table;
  const std::string cyrillic = "\xD0\x9A";  // К, one byte in 1251
  std::string cyrillic300;
  for (int i = 0; i < 300; ++i) cyrillic300 += cyrillic;
  for (const Case& c : {Case{"C", std::string(259, 'x'), std::string(259, 'x')},
                        Case{"C", std::string(300, 'y'), std::string(259, 'y')},
                        Case{"C", a258 + "\xC2\xA9" "b", a258 + "\xC2\xA9"},
                        Case{"C", std::string(257, 'b') + "\xE2\x82\xAC" "bb", std::string(257, 'b') + "\xE2\x82\xAC" "b"},
                        Case{"C", a258 + table, a258 + table},
                        Case{"C", std::string(257, 'c') + face + "c", std::string(257, 'c') + face},
                        Case{"C", a258 + face, a258},
                        Case{"ja_JP.UTF-8", a258 + table + "b", a258},
                        Case{"ja_JP.UTF-8", tables129 + table, tables129},
                        Case{"ja_JP.UTF-8", std::string(257, 'd') + table + "d", std::string(257, 'd') + table},
                        Case{"ru_RU.UTF-8", cyrillic300, cyrillic300.substr(0, 2 * 259)},
                        Case{"ru_RU.UTF-8", a258 + table + "b", a258 + table}}) {
    const ScopedEnv locale("LC_ALL", c.locale);
    FileVersionReader reader;
    ASSERT_TRUE(reader.Load(
        Write("long.exe", BuildPeWithVersion(TypicalVersion({{"Comments", c.stored}}))).c_str()));
    auto destination = Poisoned();
    reader.QueryString("Comments", destination);
    EXPECT_EQ(std::string(destination.data()), c.expected)
        << c.stored.size() << " bytes stored, " << c.locale;
  }
}

}  // namespace
}  // namespace gpvi::test
