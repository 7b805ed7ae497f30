// SPDX-License-Identifier: MIT
// Which of several version resources is read: the one for the user's
// interface language, which Linux keeps in the locale variables.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "platform/version/interface_language.h"
#include "support/scoped_state.h"
#include "version_fixture.h"

namespace gpvi::test {
namespace {

// Checks how a locale name becomes a Windows language ID and which version resource that ID then
// selects. The first test calls LanguageFromLocale directly; the others write DLLs, set the locale
// variables and read FileDescription back through the size, data and query calls. Resources in one
// image carry different texts, so the text that comes back tells which one was read.
struct LocaleCase {
  const char* locale;
  std::uint16_t language;
};

TEST(VersionLocale, LanguageFromLocaleName) {
  // An ID holds the primary language in its low ten bits and the sublanguage above them: de_AT
  // gives 0x0C07, primary 0x07 with sublanguage 3. de_BE falls back to 0x0407, the same as plain
  // de, and an unknown or missing language, as in xx_YY or _DE, gives 0x0409.
  const LocaleCase cases[] = {
      {"", 0x0409},           {"C", 0x0409},          {"POSIX", 0x0409},
      {"C.UTF-8", 0x0409},    {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809},
      {"de_DE.UTF-8", 0x0407}, {"de_AT@euro", 0x0C07}, {"de_BE", 0x0407},
      {"de", 0x0407},         {"fr_CA.UTF-8", 0x0C0C}, {"pt", 0x0816},
      {"pt_BR", 0x0416},      {"zh_TW.Big5", 0x0404}, {"ja_JP.eucJP", 0x0411},
      {"xx_YY", 0x0409},      {"_DE", 0x0409},
  };
  for (const LocaleCase& c : cases) {
    EXPECT_EQ(version::LanguageFromLocale(c.locale), c.language) << '"' << c.locale << '"';
  }
}

// Sets the three locale variables, in the order they are read, for one test.
struct LocaleVariables {
  explicit LocaleVariables(const std::optional<std::string>& all,
                           const std::optional<std::string>& messages = std::nullopt,
                           const std::optional<std::string>& lang = std::nullopt)
      : all_("LC_ALL", all), messages_("LC_MESSAGES", messages), lang_("LANG", lang) {}

  ScopedEnv all_, messages_, lang_;
};

VersionEntry Described(std::uint16_t language, const std::string& text, std::uint16_t name = 1) {
  // The table name is the same in each: the resource's language alone decides.
  return {language, name, BuildVersionBlock(TypicalVersion({{"FileDescription", text}}))};
}

// The FileDescription a caller reads from the file.
void ExpectDescription(const std::filesystem::path& path, const std::string& expected) {
  SCOPED_TRACE(path.filename().string());
  auto block = LoadBlock(path);
  // ASSERT_TRUE needs a void function and returns only from this one, so a test that checks two
  // files still goes on to the second.
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(QueryText(*block, "\\StringFileInfo\\040904b0\\FileDescription"), expected);
}

struct ChoiceCase {
  const char* name;
  std::optional<std::string> all, messages, lang;
  std::string expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// The rows expect an exact ID first, then the same primary language, then neutral. de_CH is 0x0807
// and takes 0x0407, since both have primary 0x07; es_ES shares no primary with an entry and takes
// 0x0000, even though English is there.
const ChoiceCase kChoices[] = {
    {"Unset", std::nullopt, std::nullopt, std::nullopt, "English"},
    {"CLocale", "C", std::nullopt, std::nullopt, "English"},
    {"Exact", "de_DE.UTF-8", std::nullopt, std::nullopt, "Deutsch"},
    {"SamePrimary", "de_CH.UTF-8", std::nullopt, std::nullopt, "Deutsch"},
    {"SamePrimaryOtherRegion", "fr_FR", std::nullopt, std::nullopt, "Canada"},
    {"NeutralOtherwise", "es_ES", std::nullopt, std::nullopt, "Neutral"},
    {"LcAllFirst", "ja_JP", "de_DE", "fr_FR", "Japanese"},
    {"EmptyLcAllSkipped", "", "de_DE", "ja_JP", "Deutsch"},
    {"LangLast", std::nullopt, std::nullopt, "ja_JP.UTF-8", "Japanese"},
};

class VersionLanguageChoice : public VersionFiles,
                              public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(VersionLanguageChoice, PicksLikeWindows) {
  const ChoiceCase& c = GetParam();
  PeImage image;
  image.versions = {Described(0x0411, "Japanese"), Described(0x0407, "Deutsch"),
                    Described(0x0000, "Neutral"), Described(0x0C0C, "Canada"),
                    Described(0x0409, "English")};
  const auto path = Dir() / "languages.dll";
  WritePe(path, image);
  // A named variable, so the settings last until the block has been read.
  const LocaleVariables locale(c.all, c.messages, c.lang);
  ExpectDescription(path, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Choices, VersionLanguageChoice, ::testing::ValuesIn(kChoices),
                         CaseName{});

TEST_F(VersionFiles, FirstLanguageWhenNothingCloser) {
  PeImage image;
  // Japanese has the higher ID but stands first in the list, so the expected answer follows entry
  // order, not the smallest ID.
  image.versions = {Described(0x0411, "Japanese"), Described(0x0407, "Deutsch")};
  const auto path = Dir() / "first.dll";
  WritePe(path, image);
  const LocaleVariables locale("es_ES");
  ExpectDescription(path, "Japanese");
}

// Name ID 1 is the version resource; without it the first name is taken.
TEST_F(VersionFiles, NameOneBeforeOthers) {
  PeImage image;
  // Both entries are 0x0409, the language the C locale gives, so only the name can decide: ID 1
  // wins although it is listed second.
  image.versions = {Described(0x0409, "Two", 2), Described(0x0409, "One", 1)};
  const auto both = Dir() / "both.dll";
  WritePe(both, image);
  image.versions = {Described(0x0409, "Seven", 7)};
  const auto seven = Dir() / "seven.dll";
  WritePe(seven, image);
  const LocaleVariables locale("C");
  ExpectDescription(both, "One");
  ExpectDescription(seven, "Seven");
}

}  // namespace
}  // namespace gpvi::test
