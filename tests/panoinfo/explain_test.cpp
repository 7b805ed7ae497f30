// SPDX-License-Identifier: MIT
// panoinfo --explain: every way a query can end, with the cause and the
// last error it must name, and for every scenario of the shared table the
// explained run answering what the library answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "library/temp_install.h"
#include "queries/export_catalogue.h"
#include "run_process.h"
#include "support/pe_writer.h"
#include "support/scenarios.h"
#include "support/scoped_state.h"

namespace gpvi::test {
namespace {

// One member of the JSON panoinfo writes, its value as written ("null",
// a number, or a string with its quotes); nothing when it is absent.
std::optional<std::string> Member(const std::string& json, const std::string& name,
                                  std::size_t from = 0) {
  // The quotes, the colon and exactly one blank belong to the marker, so "error" can't match
  // inside a longer member name, and a JSON writer that spaced its members otherwise would make
  // each lookup come back empty.
  const std::string marker = "\"" + name + "\": ";
  const auto at = json.find(marker, from);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t begin = at + marker.size();
  std::size_t end = begin;
  // A string may hold commas and braces, so it is read up to its closing quote; a number or null
  // is read up to the next comma or closing brace.
  if (json[begin] == '"') {
    for (end = begin + 1; end < json.size() && json[end] != '"'; ++end) {
      // Steps over the character after a backslash, so an escaped quote doesn't end the value: in
      // "a\"b" the scan goes from the backslash straight to b.
      if (json[end] == '\\') ++end;
    }
    // Takes the closing quote into the value. For "ok" the loop stops at offset 3 from begin, this
    // makes it 4, and the caller gets four characters, quotes included.
    ++end;
  } else {
    while (end < json.size() && json[end] != ',' && json[end] != '}') ++end;
  }
  return json.substr(begin, end - begin);
}

// Runs panoinfo as a child process with --json and --explain put before the caller's arguments, so
// the result's out is JSON that Member can search.
ProcessResult Explain(const std::vector<std::string>& arguments,
                      const EnvironmentChanges& changes) {
  std::vector<std::string> argv{PANOINFO_PATH, "--json", "--explain"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv, changes);
}

// The string table's name and the translations are given apart so that they can disagree. A
// translation holds the language in its low word and the code page in its high word: 0x04B00409
// names table 040904B0.
VersionResource Company(const std::string& table, std::vector<std::uint32_t> translations) {
  VersionResource resource = TypicalVersion({{"CompanyName", "Quorvel"}});
  // Only the first string table is renamed, which needs TypicalVersion to make at least one.
  resource.stringTables[0].name = table;
  resource.translations = std::move(translations);
  return resource;
}

// One row of the table: what to lay out, what to ask, and what both forms of the explanation must
// say. Most rows are filled by position, so a new field belongs at the end with a default; rows
// with named fields must keep the declaration order too.
struct Ending {
  std::string title;
  // Writes the Win.ini and the files; the install directory is inst/ below
  // the scratch folder, Win.ini is win.ini there.
  std::function<void(const TempInstall&)> setUp;
  std::string query;
  // Without quotes, since the test adds them for the JSON and looks for the bare word in the plain
  // text.
  std::string cause;
  std::string error;  // as the JSON has it: a number or null
  // As the JSON has it, so a table name carries its own quotes, as in "\"040704b0\"", while null
  // stands bare.
  std::string nearMiss = "null";
  // A text the plain explanation must show.
  std::string shown;
  // Where WININI points, below the scratch folder.
  std::string winIni = "win.ini";
  // The user's locale, LC_ALL.
  std::string locale = "de_DE.UTF-8";
};

// Built on the first call and then shared by reference, as many rows write the same image.
const Bytes& TypicalPano() {
  static const Bytes bytes = BuildPeWithVersion(TypicalVersion({{"CompanyName", "Quorvel"}}));
  return bytes;
}

// An install folder named Кво, as a Russian user's installer writes it into
// Win.ini (Windows-1251) and as it lies on the disk (UTF-8).
void WriteCyrillicInstall(const TempInstall& in) {
  // CA E2 EE is not valid UTF-8, because CA opens a two-byte sequence and E2 can't continue it.
  // The reader therefore has to choose a code page, and only 1251 turns the bytes into U+041A
  // U+0432 U+043E, the name on the disk.
  in.WriteIni("[Quorvel Install]\r\nInstallDirectory=" + in.base().string() +
              "/\xCA\xE2\xEE\r\n");
  // The folder lies beside inst/, not in it, so the program is reached only when the value was
  // decoded to the right name.
  TempInstall::WriteFileAt(in.base() / "\xD0\x9A\xD0\xB2\xD0\xBE" / "Pano.exe", TypicalPano());
}

// Rows hold their set-up as a function instead of running it here, because each test lays out its
// own scratch folder later. A row's position becomes part of its test name, so inserting one
// renumbers those after it.
std::vector<Ending> MakeEndings() {
  // The plain working install, shared by the rows that differ only in what they ask.
  const auto withPano = [](const TempInstall& in) {
    in.WriteInstallIni();
    in.WriteFile("Pano.exe", TypicalPano());
  };
  return {
      {"the item found", withPano, "TQGetPanoCompanyName", "ok", "null", "null",
       "CompanyName in table 040904b0: \"Quorvel\""},
      {"the numeric version", withPano, "TQGetPanoFileVersion2", "ok", "null", "null",
       "made from the fixed record: dwFileVersionMS 00010000"},
      {"the about-version text",
       [](const TempInstall& in) {
         // This query reads quorvel.exe, so no Pano.exe is written. The blank and slash that part
         // the two versions stand at the end of ProductVersion itself: joined, the texts read
         // "12.0 / 12.0.3".
         in.WriteInstallIni();
         in.WriteFile("quorvel.exe",
                      BuildPeWithVersion(TypicalVersion(
                          {{"ProductVersion", "12.0 / "}, {"FileVersion", "12.0.3"}})));
       },
       "TQGetQVK3AboutVersion", "ok", "null", "null",
       "made from ProductVersion followed by FileVersion"},
      {"Pano.exe a FIFO",
       [](const TempInstall& in) {
         // Opening a FIFO for reading normally blocks until a writer comes, so a panoinfo that
         // opened the file before looking at its type would hang here instead of failing.
         in.WriteInstallIni();
         // ASSERT_EQ returns from the enclosing function, which must return void; here that is the
         // lambda, so a failure is recorded but does not leave the test body.
         ASSERT_EQ(::mkfifo((in.installDir() / "Pano.exe").c_str(), 0600), 0);
       },
       "TQGetPanoCompanyName", "not-a-program", "1812", "null", "file: not a regular file"},
      // The FIFO is reached only by the search: the walk's stop is told
      // where the file turned out not to be regular, after the search.
      {"Pano.exe a FIFO in another letter case",
       [](const TempInstall& in) {
         in.WriteInstallIni();
         // On a file system that tells letter cases apart, the exact name Pano.exe is absent, so
         // only the search that ignores case comes upon this file.
         ASSERT_EQ(::mkfifo((in.installDir() / "pano.EXE").c_str(), 0600), 0);
       },
       "TQGetPanoCompanyName", "not-a-program", "1812", "null",
       "file: not a regular file (a FIFO or device)"},
      {"the item missing, Win.ini's PNInfoString given",
       [](const TempInstall& in) {
         // The extra line lands in the install section. It is all that parts this row from the
         // next one: with PNInfoString the missing item ends as "fallback", without it as "empty".
         in.WriteInstallIni("PNInfoString=Ask the vendor\n");
         in.WriteFile("Pano.exe", TypicalPano());
       },
       "TQGetPanoComments", "fallback", "null", "null",
       "fallback: PNInfoString \"Ask the vendor\""},
      {"the item missing and no PNInfoString", withPano, "TQGetPanoComments", "empty", "null",
       "null", "PNInfoString: not in the section"},
      {"no Win.ini", [](const TempInstall&) {}, "TQGetPanoCompanyName", "win-ini-missing", "2",
       "null", "cannot be opened: No such file or directory"},
      {"no Win.ini, the install path", [](const TempInstall&) {}, "TQGetPanoInstallPath",
       "win-ini-missing", "2", "null", "the default text \"No Win.ini entry found\" is used"},
      {"Win.ini in a missing folder", [](const TempInstall&) {}, "TQGetPanoCompanyName",
       "win-ini-missing", "3", "null", "cannot be opened", "missing/win.ini"},
      {"Win.ini a FIFO",
       [](const TempInstall& in) { ASSERT_EQ(::mkfifo(in.iniPath().c_str(), 0600), 0); },
       "TQGetPanoCompanyName", "win-ini-missing", "87", "null", "not a regular file"},
      {"Win.ini a folder",
       [](const TempInstall& in) { std::filesystem::create_directory(in.iniPath()); },
       "TQGetPanoCompanyName", "win-ini-missing", "5", "null", "not a regular file"},
      {"no install section",
       [](const TempInstall& in) { in.WriteIni("[Other]\nInstallDirectory=C:\\x\n"); },
       "TQGetPanoCompanyName", "section-missing", "null", "null",
       "section [Quorvel Install]: not in the file"},
      {"no InstallDirectory key",
       [](const TempInstall& in) { in.WriteIni("[Quorvel Install]\nPNInfoString=x\n"); },
       "TQGetPanoInstallPath", "key-missing", "null", "null",
       "InstallDirectory: not in the section"},
      {"an InstallDirectory line without '='",
       [](const TempInstall& in) { in.WriteIni("\r\n[Quorvel Install]\r\nInstallDirectory\r\n"); },
       "TQGetPanoCompanyName", "key-missing", "null", "null",
       "InstallDirectory: line 3: InstallDirectory has no '='"},
      {"no Pano.exe",
       [](const TempInstall& in) {
         // The search finds a name one letter short. That neighbour is told in the plain text
         // only; near_miss in the JSON stays null.
         in.WriteInstallIni();
         in.WriteFile("Pano.ex", TypicalPano());
       },
       "TQGetPanoCompanyName", "target-not-found", "2", "null",
       "no Pano.exe; closest there: Pano.ex"},
      {"no install folder",
       [](const TempInstall& in) {
         in.WriteInstallIni();
         // std::filesystem::remove deletes a folder only while it is empty and throws otherwise,
         // so nothing may be written into inst/ before this. The error becomes 3, where a missing
         // file in an existing folder gives 2.
         std::filesystem::remove(in.installDir());
       },
       "TQGetPanoCompanyName", "target-not-found", "3", "null", "no inst"},
      {"the install folder's name in another letter case",
       [](const TempInstall& in) {
         // Written by hand so that the value can say INST while the folder on the disk is inst.
         // The query still succeeds; the difference in case is only reported.
         in.WriteIni("[Quorvel Install]\nInstallDirectory=" + in.base().string() + "/INST\n");
         in.WriteFile("Pano.exe", TypicalPano());
       },
       "TQGetPanoCompanyName", "ok", "null", "null", "INST found as inst (letter case differs)"},
      {"Pano.exe a folder",
       [](const TempInstall& in) {
         in.WriteInstallIni();
         // Same cause as for the FIFO, but another last error: 5 for a folder, 1812 for a FIFO.
         std::filesystem::create_directory(in.installDir() / "Pano.exe");
       },
       "TQGetPanoCompanyName", "not-a-program", "5", "null", "a folder"},
      {"Pano.exe a text file",
       [](const TempInstall& in) {
         in.WriteInstallIni();
         // The file is readable and regular, so the refusal has to come from its content: a
         // program image begins with the letters MZ.
         in.WriteFile("Pano.exe", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
       },
       "TQGetPanoCompanyName", "not-a-program", "1812", "null", "file: not a program image"},
      {"an image without resources",
       [](const TempInstall& in) {
         in.WriteInstallIni();
         PeImage image;
         // Leaves out the whole resource directory. This row and the next share cause and error,
         // so only the shown text proves that the two cases are told apart.
         image.resourceDirectory = false;
         in.WriteFile("Pano.exe", BuildPe(image));
       },
       "TQGetPanoCompanyName", "no-version-resource", "1812", "null",
       "a program image without resources"},
      {"an image with an icon but no version resource",
       [](const TempInstall& in) {
         in.WriteInstallIni();
         PeImage image;
         // Type 3 is an icon. The resource directory exists and has an entry, and what is missing
         // is type 16, the version resource.
         image.otherResourceTypes = {3};
         in.WriteFile("Pano.exe", BuildPe(image));
       },
       "TQGetPanoCompanyName", "no-version-resource", "1812", "null",
       "no version resource (type 16)"},
      {"a version resource whose data lie outside the file",
       [](const TempInstall& in) {
         in.WriteInstallIni();
         PeImage image;
         image.versions.push_back({0x0409, 1, BuildVersionBlock(TypicalVersion({{"A", "b"}}))});
         BuiltPe built = BuildPeWithLayout(image);
         // The builder lays out a consistent image, so the damage is done afterwards, at the place
         // the layout reports. The first four bytes of a resource data entry are the address of
         // its data, and 0x7FFF0000 lies far beyond this small file.
         PatchU32(built.bytes, built.layout.versions[0].dataEntry, 0x7FFF0000);
         in.WriteFile("Pano.exe", built.bytes);
       },
       "TQGetPanoCompanyName", "bad-version-data", "1812", "null",
       "its version resource is damaged"},
      {"a fixed record with a wrong signature",
       [](const TempInstall& in) {
         in.WriteInstallIni();
         VersionResource resource = TypicalVersion({{"CompanyName", "Quorvel"}});
         // The resource is found and can be read this time, and only its fixed record is wrong.
         // The cause is the same as in the row before, but no last error goes with it, hence null.
         // TypicalVersion must supply a fixed record for this line to change.
         resource.fixed->signature = 0x12345678;
         in.WriteFile("Pano.exe", BuildPeWithVersion(resource));
       },
       "TQGetPanoCompanyName", "bad-version-data", "null", "null", "signature 12345678"},
      {"the item in another table than the translation names",
       [](const TempInstall& in) {
         in.WriteInstallIni();
         // The translation 0x04B00409 sends the lookup to table 040904b0, while CompanyName stands
         // in 040704B0. The answer is therefore empty, and near_miss names the table that does
         // hold the item, in lower case.
         in.WriteFile("Pano.exe", BuildPeWithVersion(Company("040704B0", {0x04B00409})));
       },
       "TQGetPanoCompanyName", "empty", "null", "\"040704b0\"",
       "table 040704b0 of the file holds it, but the translation names 040904b0"},
      {"two resources, the user's language chosen",
       [](const TempInstall& in) {
         in.WriteInstallIni();
         PeImage image;
         // Both resources agree with their own translation and both answer "Quorvel", so the
         // result can't tell which was taken. The shown text does: the locale de_DE gives 0407,
         // the second one added here.
         image.versions.push_back(
             {0x0409, 1, BuildVersionBlock(Company("040904B0", {0x04B00409}))});
         image.versions.push_back(
             {0x0407, 1, BuildVersionBlock(Company("040704B0", {0x04B00407}))});
         in.WriteFile("Pano.exe", BuildPe(image));
       },
       "TQGetPanoCompanyName", "ok", "null", "null",
       "version resource: 0407 of 2 (the user's language; the user's language is 0407, from "
       "LC_ALL=de_DE.UTF-8)"},
      // The code page decides which folder a value that is no UTF-8 names.
      {.title = "an install folder in the user's code page",
       .setUp = WriteCyrillicInstall,
       .query = "TQGetPanoCompanyName",
       .cause = "ok",
       .error = "null",
       .shown = "InstallDirectory: no UTF-8, read in ANSI code page 1251 (Cyrillic), from "
                "LC_ALL=ru_RU.UTF-8",
       .locale = "ru_RU.UTF-8"},
      {.title = "an install folder in another user's code page",
       .setUp = WriteCyrillicInstall,
       .query = "TQGetPanoCompanyName",
       .cause = "target-not-found",
       .error = "3",
       .shown = "ca e2 ee -> ",
       .locale = "de_DE.UTF-8"},
  };
}

// Built once, so the suite's range, the test names and the test bodies all index the same rows.
const std::vector<Ending>& Endings() {
  static const std::vector<Ending> endings = MakeEndings();
  return endings;
}

// The parameter is a row number into Endings(), not the row itself, which keeps it printable for
// the test framework.
class EndingTest : public ::testing::TestWithParam<std::size_t> {};

// Lays out the row's install, then runs the query twice over it, first as JSON for the exact
// members and then as plain text for the words a user sees.
TEST_P(EndingTest, NamesItsCauseAndError) {
  const Ending& ending = Endings()[GetParam()];
  SCOPED_TRACE(ending.title);
  const TempInstall install;
  ending.setUp(install);
  // LC_ALL outranks the other locale variables, so the locale of the machine running the tests has
  // no say in the language or code page chosen. WININI may point into a folder that doesn't exist,
  // as the row with missing/win.ini has it.
  const EnvironmentChanges environment = {{"WININI", (install.base() / ending.winIni).string()},
                                          {"LC_ALL", ending.locale}};

  // Every cause but these leaves the file unread: "No Win.ini entry found".
  const bool answered = ending.cause == "ok" || ending.cause == "fallback" || ending.cause == "empty";
  // An empty or fallback answer still counts as an answer, so those causes exit with kExitOk like
  // "ok" does.
  const int exitCode = answered ? panoinfo::kExitOk : panoinfo::kExitNoWinIniEntry;
  const auto json = Explain({ending.query}, environment);
  ASSERT_EQ(json.exitCode, exitCode) << json.err;
  EXPECT_EQ(Member(json.out, "cause"), "\"" + ending.cause + "\"") << json.out;
  // Member gives an optional, so a member left out altogether fails here, while one written as
  // null matches the row's text "null".
  EXPECT_EQ(Member(json.out, "error"), ending.error) << json.out;
  EXPECT_EQ(Member(json.out, "near_miss"), ending.nearMiss) << json.out;
  // explained_result is what the explaining run worked out by itself and result is what the
  // library answered; an explanation of some other answer would be worthless.
  EXPECT_EQ(Member(json.out, "explained_result"), Member(json.out, "result")) << json.out;

  // Same install and environment as the JSON run, so both forms have to tell the same ending.
  const auto text = RunProgram({PANOINFO_PATH, "--explain", ending.query}, environment);
  ASSERT_EQ(text.exitCode, exitCode) << text.err;
  EXPECT_NE(text.out.find("  cause: " + ending.cause), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(ending.shown), std::string::npos) << text.out;
}

// Test names may hold only letters, digits and underscores and must be unique. The row number
// gives the uniqueness, the title the reading: row 7, "no Win.ini", becomes 7_no_Winini.
std::string EndingName(const ::testing::TestParamInfo<std::size_t>& param) {
  std::string name = std::to_string(param.param) + "_";
  for (const char c : Endings()[param.param].title) {
    // The cast is needed because isalnum is undefined for negative char values. Punctuation is
    // dropped without a replacement.
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
    // Writes one underscore for a blank unless one is there already; name is never empty here,
    // since it starts with the number.
    if (c == ' ' && name.back() != '_') name += '_';
  }
  return name;
}

// The range leaves out its upper end, so it runs over each row once and takes in new rows without
// a change here.
INSTANTIATE_TEST_SUITE_P(Table, EndingTest, ::testing::Range<std::size_t>(0, Endings().size()),
                         EndingName);

// The explained run and the library's export answer alike for every row of
// the shared scenario table, every query.
class ExplainedScenarioTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ExplainedScenarioTest, AnswersAsTheLibraryDoes) {
  const Scenario& scenario = Scenarios()[GetParam()];
  SCOPED_TRACE(scenario.title);
  TempInstall install;
  install.LayOut(scenario);
  // Taken before the change of directory and declared after install, so it is destroyed first,
  // while install still exists.
  const ScopedCurrentPath restore;
  // The child inherits this directory, so a relative path in a scenario is resolved from the
  // scratch folder.
  std::filesystem::current_path(install.base());

  const auto json = Explain({"--all"}, {{"WININI", install.iniPath().string()}});
  // The expected status is read from the output itself: a single query without its entry is enough
  // to turn the exit code of the whole run.
  const bool noEntry = json.out.find(R"("status": "no-entry")") != std::string::npos;
  ASSERT_EQ(json.exitCode, noEntry ? panoinfo::kExitNoWinIniEntry : panoinfo::kExitOk) << json.err;
  std::size_t queries = 0;
  // Each query's object opens with its ordinal, so the match marks where Member has to start
  // looking. Searching on from at + 1 keeps the loop from finding the same object again.
  for (std::size_t at = json.out.find("{\"ordinal\": "); at != std::string::npos;
       at = json.out.find("{\"ordinal\": ", at + 1)) {
    ++queries;
    EXPECT_EQ(Member(json.out, "explained_result", at), Member(json.out, "result", at))
        << Member(json.out, "name", at).value_or("?");
    EXPECT_NE(Member(json.out, "cause", at), std::nullopt);
  }
  // Without this count, an output with no queries would pass, since the loop would check nothing.
  EXPECT_EQ(queries, kQueryCount);
}

INSTANTIATE_TEST_SUITE_P(Table, ExplainedScenarioTest,
                         ::testing::Range<std::size_t>(0, Scenarios().size()));

TEST(ExplainJson, IsAcceptedByAJsonParser) {
  const TempInstall install;
  install.WriteInstallIni("PNInfoString=x\n");
  // The table doesn't fit the translation, so the company name is missing with a near miss.
  // PNInfoString is given as well, which makes the cause "fallback" while near_miss still names
  // 040704b0.
  install.WriteFile("Pano.exe", BuildPeWithVersion(Company("040704B0", {0x04B00409})));
  const TempDir dir;
  const auto json = Explain({"--all"}, {{"WININI", install.iniPath().string()}});
  ASSERT_EQ(json.exitCode, panoinfo::kExitNoWinIniEntry) << json.err;  // no QV, no Forge
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before Python opens it.
  std::ofstream(dir.path() + "/out.json") << json.out;
  // The script stands in single quotes for the shell, so it may use only double quotes itself. q
  // is indexed by place in the list, not by ordinal, and only the first four stages are printed,
  // so later steps may change freely.
  const auto parsed = Shell(std::string(GPVI_PYTHON3) +
                            " -c 'import json,sys; q=json.load(open(sys.argv[1]))[\"queries\"];"
                            " e=q[2][\"explain\"]; print(len(q), e[\"cause\"], e[\"near_miss\"],"
                            " [s[\"stage\"] for s in e[\"steps\"]][:4])' " +
                            dir.path() + "/out.json");
  ASSERT_EQ(parsed.exitCode, 0) << parsed.err << json.out;
  EXPECT_EQ(parsed.out, std::to_string(kQueryCount) +
                            " fallback 040704b0 ['win.ini', 'section', 'key', 'target']\n");
}

// The explained failure the README shows: a Wine prefix without the product.
TEST(ExplainReadme, ShowsWhatAFreshPrefixExplains) {
  const std::string command = "panoinfo --explain TQGetPanoCompanyName";
  std::ifstream readme(GPVI_SOURCE_DIR "/README.md", std::ios::binary);
  std::string line;
  // Leaves the stream just after the command line, or at its end when the README lacks the
  // command.
  while (std::getline(readme, line) && line != "    $ " + command) {
  }
  std::string shown;
  while (std::getline(readme, line) && line.starts_with("    ")) shown += line.substr(4) + "\n";
  // A command missing from the README fails here, with nothing to compare, before panoinfo is run.
  ASSERT_NE(shown, "");

  const TempDir root;
  const std::filesystem::path home = root.path() + "/home/ana";
  std::filesystem::create_directories(home / ".wine/drive_c/windows");
  // Win.ini exists but has only a foreign section, as in a prefix where the product was never
  // installed; the explanation has to get past opening the file.
  std::ofstream(home / ".wine/drive_c/windows/win.ini", std::ios::binary) << "[mail]\r\nmapi=1\r\n";
  const ScopedCurrentPath restore;
  std::filesystem::current_path(home);
  // With WINEPREFIX and WININI removed from the environment, panoinfo has only HOME to go by and
  // must arrive at the .wine folder made above.
  const auto result =
      RunProgram({PANOINFO_PATH, "--explain", "TQGetPanoCompanyName"},
                 {{"HOME", home.string()}, {"WINEPREFIX", std::nullopt}, {"WININI", std::nullopt}});
  ASSERT_EQ(result.exitCode, panoinfo::kExitNoWinIniEntry) << result.err;
  std::string out = result.out;
  // The README shows paths from /home/ana, while the run has them below a scratch folder whose
  // name changes. Cutting that prefix out wherever it occurs makes the two comparable; each pass
  // shortens the text, so the loop ends.
  for (auto at = out.find(root.path()); at != std::string::npos; at = out.find(root.path())) {
    out.erase(at, root.path().size());
  }
  EXPECT_EQ(out, shown);
}

TEST(ExplainCommandLine, RefusesPaste) {
  // A query name is given too, so the refusal must come from the pair of options and not from a
  // missing request.
  const auto result = RunProgram({PANOINFO_PATH, "--explain", "--paste", "TQGetPanoComments"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "panoinfo: --explain explains queries, not --paste\n");
}

}  // namespace
}  // namespace gpvi::test
