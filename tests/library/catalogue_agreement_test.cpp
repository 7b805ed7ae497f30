// SPDX-License-Identifier: MIT
// The catalogue is the one list of exports: the module definition, the version
// script, the Debian symbols file, the query names list, the public header and
// the Linux symbol table must agree with it.
// Nothing here restates how many exports there are or what they are called.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "GetPanoVersionInfo.h"
#include "library/loaded_library.h"
#include "queries/export_catalogue.h"

namespace gpvi::test {
namespace {

// Holds the export catalogue against the places that repeat it: the .def file, the query name
// list, the symbols nm finds in the built library, and the header's declarations. Text from
// outside arrives through an ifstream or RunCommand, is cut into names, ordinals or symbol types,
// and is then compared with kExportCatalogue, by position where order counts and as a set where it
// does not. The tests share no state, so they can run in any order.
std::vector<std::string> CatalogueNames() {
  std::vector<std::string> names;
  for (const auto& entry : kExportCatalogue) names.emplace_back(entry.name);
  return names;
}

// Gathers what the shell command prints to standard output; a line longer than the chunk simply
// arrives in several pieces. A popen that fails and a command that prints nothing both give the
// empty string, so callers must compare the result with text that is not empty.
std::string RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string output;
  std::array<char, 4096> chunk{};
  while (std::fgets(chunk.data(), chunk.size(), pipe.get()) != nullptr) output += chunk.data();
  return output;
}

TEST(CatalogueAgreement, ModuleDefinitionListsTheCatalogueInOrder) {
  std::ifstream file(std::string(GPVI_SOURCE_DIR) + "/GetPanoVersionInfo.def");
  ASSERT_TRUE(file) << "module definition missing";
  std::string line;
  std::getline(file, line);
  EXPECT_EQ(line, "LIBRARY \"GetPanoVersionInfo.dll\"");
  std::getline(file, line);
  EXPECT_EQ(line, "EXPORTS");
  std::vector<std::pair<std::string, int>> exported;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string name;
    std::string ordinal;
    // A line with fewer than two words, such as a blank one, is passed over; "Name @12" gives the
    // name and "@12".
    if (!(fields >> name >> ordinal)) continue;
    ASSERT_EQ(ordinal.front(), '@') << line;
    std::string rest;
    // A third word on the line, such as NONAME or DATA, would change how the symbol is exported.
    EXPECT_FALSE(fields >> rest) << "unexpected attribute in: " << line;
    exported.emplace_back(name, std::stoi(ordinal.substr(1)));
  }
  // Has to be an ASSERT: the loop below uses an index into exported for the catalogue as well.
  ASSERT_EQ(exported.size(), kExportCatalogue.size());
  for (std::size_t i = 0; i < exported.size(); ++i) {
    EXPECT_EQ(exported[i].first, kExportCatalogue[i].name);
    EXPECT_EQ(exported[i].second, kExportCatalogue[i].ordinal);
  }
}

TEST(CatalogueAgreement, ListsKeptInTheTreeAreWhatTheCatalogueToolWrites) {
  // The build links with these files as they stand, so that a cross build
  // runs nothing on the build machine; after a change to the catalogue,
  // catalogue_tool writes them again.
  const std::array<std::pair<const char*, const char*>, 3> lists = {{
      {"GetPanoVersionInfo.def", "--def"},
      {"GetPanoVersionInfo.map", "--version-script"},
      {"cmake/debian/symbols", "--debian-symbols"},
  }};
  for (const auto& [path, option] : lists) {
    std::ifstream file(std::string(GPVI_SOURCE_DIR) + "/" + path);
    ASSERT_TRUE(file) << path << " missing";
    std::stringstream committed;
    committed << file.rdbuf();
    EXPECT_EQ(committed.str(), RunCommand(std::string(GPVI_CATALOGUE_TOOL) + " " + option))
        << path << " differs from catalogue_tool " << option;
  }
}

// "1.2.3" as three numbers; nothing for any other text.
std::optional<std::array<int, 3>> ReleaseNumbers(std::string_view text) {
  std::array<int, 3> numbers{};
  std::size_t at = 0;
  for (std::size_t part = 0; part < numbers.size(); ++part) {
    if (part > 0 && (at >= text.size() || text[at++] != '.')) return std::nullopt;
    const std::size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
      numbers[part] = numbers[part] * 10 + (text[at++] - '0');
    }
    if (at == start || at - start > 4) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  return numbers;
}

TEST(CatalogueAgreement, EveryExportCameWithAReleaseNoLaterThanThisOne) {
  // A typo here would make the symbols file ask hosts for a library that
  // was never released.
  const auto project = ReleaseNumbers(GPVI_PROJECT_VERSION);
  ASSERT_TRUE(project.has_value());
  for (const auto& entry : kExportCatalogue) {
    const auto since = ReleaseNumbers(entry.since);
    ASSERT_TRUE(since.has_value()) << entry.name << ": \"" << entry.since << "\"";
    EXPECT_LE(*since, *project) << entry.name << " since " << entry.since;
  }
}

TEST(CatalogueAgreement, QueryNamesAreEveryExportButPasteFuncAndDifferWithoutCase) {
  // PasteFunc ignores letter case: two names equal without it would make one
  // of them unreachable.
  std::set<std::string> folded;
  for (std::size_t i = 0; i < kQueryNames.size(); ++i) {
    // The catalogue's first entry is the one the query list leaves out, so query 0 pairs with
    // entry 1.
    EXPECT_EQ(kQueryNames[i], kExportCatalogue[i + 1].name);
    std::string name = kQueryNames[i];
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(folded.insert(name).second) << "names equal without case: " << name;
  }
}

TEST(CatalogueAgreement, SharedLibraryExportsExactlyTheCatalogue) {
  // The posix format puts name and type first on each line, and awk keeps just these two, which
  // the loop below reads in pairs. Symbols the library merely imports are dropped by
  // --defined-only.
  const std::string symbols =
      RunCommand("nm -D --defined-only --format=posix '" + std::string(GPVI_LIBRARY_PATH) +
                 "' | awk '{print $1 \" \" $2}'");
  std::set<std::string> exported;
  std::istringstream lines(symbols);
  std::string name;
  std::string type;
  while (lines >> name >> type) {
    // nm prints "T" for a global symbol in the code section; exported data would show another
    // letter, such as "D" or "B".
    EXPECT_EQ(type, "T") << name << " is not a function";
    exported.insert(name);
  }
  const auto names = CatalogueNames();
  // Equality of the sets fails both for a catalogue name the library lacks and for a symbol
  // exported beyond the catalogue.
  EXPECT_EQ(exported, std::set<std::string>(names.begin(), names.end()));
}

TEST(CatalogueAgreement, EveryExportResolvesByNameAndMatchesTheHeader) {
  // Each entry names a header declaration of the right type, or this fails
  // to compile.
#define GPVI_HEADER_DECLARATION(ordinal, name, target, kind, key, since) \
  {#name, std::is_same_v<decltype(&(name)),                        \
                         std::conditional_t<ExportKind::kind == ExportKind::Paste, \
                                            PasteFunction, QueryFunction>>},
  const std::vector<std::pair<std::string, bool>> declared = {
      GPVI_EXPORT_CATALOGUE(GPVI_HEADER_DECLARATION)};
#undef GPVI_HEADER_DECLARATION
  ASSERT_EQ(declared.size(), kExportCatalogue.size());
  for (const auto& [name, typed] : declared) {
    EXPECT_TRUE(typed) << name;
    EXPECT_NE(LoadedLibrary::Get().Symbol(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace gpvi::test
