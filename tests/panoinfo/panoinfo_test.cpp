// SPDX-License-Identifier: MIT
// panoinfo run as a user runs it: against the sample install, against a
// missing Win.ini, and against stand-in libraries that are broken on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "exit_codes.h"
#include "queries/export_catalogue.h"
#include "run_process.h"
#include "stub_texts.h"

namespace gpvi::test {
namespace {

using panoinfo::kExitLibraryLoad;
using panoinfo::kExitMissingExport;
using panoinfo::kExitNoPasteMatch;
using panoinfo::kExitNoWinIniEntry;
using panoinfo::kExitOk;
using panoinfo::kExitOutput;
using panoinfo::kExitUnknownQuery;
using panoinfo::kExitUsage;

// The count as text, for comparing with what the checking scripts print.
const std::string kQueryCount = std::to_string(panoinfo::kQueryCount);

// The tail of the message for a name or ordinal that is no query.
std::string NoQueryNamed(const std::string& given) {
  return "no query named '" + given + "' (names and ordinals " + panoinfo::QueryOrdinalRange() +
         ": panoinfo --help)";
}

// "#" and the ordinal after the last one, appended: "#" + std::to_string(...) trips a false
// -Wrestrict in GCC 12 when optimising.
std::string OrdinalPastTheLast() {
  std::string text = "#";
  // Follows the catalogue, so the ordinal stays unknown when queries are added; this relies on the
  // last entry having the highest ordinal.
  text += std::to_string(kExportCatalogue.back().ordinal + 1);
  return text;
}

// Runs the real program with its path put in front of the arguments. Changes given by a caller
// replace the sample install's environment, they are not added to it, so a test that passes its
// own must name all it needs.
ProcessResult Panoinfo(std::vector<std::string> arguments,
                       const EnvironmentChanges& changes = kDemo) {
  arguments.insert(arguments.begin(), PANOINFO_PATH);
  return RunProgram(arguments, changes);
}

// The output the README shows for `command` run against the sample install:
// the indented lines after "    $ COMMAND", up to the first blank line.
std::string ReadmeOutputOf(const std::string& command) {
  std::ifstream in(GPVI_SOURCE_DIR "/README.md", std::ios::binary);
  std::string line;
  // Skips to the line after the command. If the README lacks it, the stream is at its end and the
  // result is an empty string, which then fails the comparison.
  while (std::getline(in, line) && line != "    $ " + command) {
  }
  std::string output;
  while (std::getline(in, line) && line.starts_with("    ")) output += line.substr(4) + "\n";
  return output;
}

TEST(PanoinfoDemo, AllPrintsTheAlignedTableOfEveryQuery) {
  const auto result = Panoinfo({"--all"});
  ASSERT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_EQ(result.err, "");
  // Every kind of answer: strings, numeric versions, the install path, the
  // about-version texts, and Win.ini's PNInfoString for the missing
  // SpecialBuild; one row per query, as the README shows it.
  EXPECT_EQ(result.out,
            ReadmeOutputOf("WINEPREFIX=build/release/demo build/release/src/panoinfo --all"));
  // One line end per query and one for the heading row. The cast keeps the comparison between
  // signed numbers.
  EXPECT_EQ(std::ranges::count(result.out, '\n'), static_cast<long>(panoinfo::kQueryCount) + 1);
  // The ordinal stands right-aligned in two columns and the names are padded to one width, so the
  // blanks in these rows are part of what is tested.
  EXPECT_NE(result.out.find(" 7  TQGetPanoFileVersion2       7.4.2.1187\n"), std::string::npos);
  EXPECT_NE(result.out.find("15  TQGetPanoSpecialBuild       Standard build\n"), std::string::npos);
  EXPECT_NE(result.out.find("20  TQGetForgeFileDescription   Forge – Render-Dienst für Stapelaufträge\n"),
            std::string::npos);
}

TEST(PanoinfoDemo, NamesIgnoreCaseAndOrdinalsGoThroughTheCatalogue) {
  // Answers come in the order asked, one per line and without names, so the five lines also prove
  // that #N, --ordinal N and --ordinal=N all reach the same lookup.
  const auto result = Panoinfo({"tqgetpanofileversion2", "#18", "--ordinal", "22",
                                "--ordinal=2", "TQGETQVORIGINALFILENAME"});
  ASSERT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_EQ(result.out, "7.4.2.1187\n12.0.3.455\n3.9.0.64\nC:\\Program Files\\Quorvel\nQuorvel.exe\n");
}

TEST(PanoinfoDemo, IniOptionPointsTheLibraryAtAnotherWinIni) {
  TempDir dir;
  const std::string ini = dir.path() + "/other.ini";
  // The section is in lower case and the key has blanks around its '=', so the lookup must allow
  // for both. The stream is a temporary and is closed before panoinfo reads the file.
  std::ofstream(ini) << "[quorvel install]\nInstallDirectory = D:\\Elsewhere\n";
  const auto result = Panoinfo({"--ini", ini, "TQGetPanoInstallPath", "TQGetPanoCompanyName"});
  // The install path is answered as written, though nothing lies there, while the company name
  // needs a program file. One failing query is enough for this exit code, and the good answer is
  // still printed.
  ASSERT_EQ(result.exitCode, kExitNoWinIniEntry) << result.err;
  EXPECT_EQ(result.out, "D:\\Elsewhere\nNo Win.ini entry found\n");
}

TEST(PanoinfoDemo, PasteWritesTheCallTextOrSaysNothingMatches) {
  auto hit = Panoinfo({"--paste", "tqgetpanocompanyname"});
  EXPECT_EQ(hit.exitCode, kExitOk) << hit.err;
  // The call text keeps the spelling that was given, not the catalogue's.
  EXPECT_EQ(hit.out, "tqgetpanocompanyname();\n");

  // Near names that must not match: a leading blank, the export that is no query, nothing at all,
  // and a name without its prefix.
  for (const std::string miss : {" TQGetPanoCompanyName", "PasteFunc", "", "CompanyName"}) {
    const auto result = Panoinfo({"--paste", miss});
    EXPECT_EQ(result.exitCode, kExitNoPasteMatch) << miss;
    EXPECT_EQ(result.out, "") << miss;
    // The quotes around the name make an empty one or a leading blank visible in the message.
    EXPECT_EQ(result.err, "panoinfo: '" + miss + "' matches no query\n");
  }

  // In the JSON form, the name and its call text are members of one object.
  const auto json = Panoinfo({"--json", "--paste", "TQGetForgeK3AboutVersion"});
  EXPECT_NE(json.out.find(R"("paste": {"name": "TQGetForgeK3AboutVersion", "call": "TQGetForgeK3AboutVersion();"})"),
            std::string::npos) << json.out;
}

TEST(PanoinfoDemo, JsonIsAcceptedByAJsonParser) {
  TempDir dir;
  const auto result = Panoinfo({"--all", "--json"});
  ASSERT_EQ(result.exitCode, kExitOk) << result.err;
  std::ofstream(dir.path() + "/out.json") << result.out;
  // Queries are put in a dictionary by ordinal here, so the checks don't depend on their order in
  // the output. Number 15 is the item answered from PNInfoString, and its status must still be ok.
  const auto parsed = Shell(std::string(GPVI_PYTHON3) + " -c 'import json,sys; d=json.load(open(sys.argv[1]));"
                            " q={x[\"ordinal\"]:x for x in d[\"queries\"]};"
                            " print(len(q), q[9][\"result\"], q[15][\"status\"], q[2][\"result\"])' " +
                            dir.path() + "/out.json");
  ASSERT_EQ(parsed.exitCode, 0) << parsed.err << result.out;
  EXPECT_EQ(parsed.out,
            kQueryCount + " © 2019–2026 Quorvel Systems GmbH. All rights reserved. ok C:\\Program Files\\Quorvel\n");
}

// Without Win.ini every version query fails the same way and the install
// path falls back to the fixed text; the table marks them only on a terminal.
TEST(PanoinfoMissingWinIni, FailureTextsAreMarkedOnlyOnATerminal) {
  // TERM names a terminal that can show colours and NO_COLOR is removed, for the piped run too, so
  // that only the kind of output differs between the first two runs.
  const EnvironmentChanges noIni = {{"WININI", "/nonexistent/win.ini"}, {"TERM", "xterm"},
                                    {"NO_COLOR", std::nullopt}};
  const auto piped = Panoinfo({"--all"}, noIni);
  ASSERT_EQ(piped.exitCode, kExitNoWinIniEntry) << piped.err;
  EXPECT_EQ(piped.out.find('\x1b'), std::string::npos);
  EXPECT_NE(piped.out.find(" 2  TQGetPanoInstallPath        No Win.ini entry found\n"), std::string::npos);
  EXPECT_NE(piped.out.find("25  TQGetForgeK3AboutVersion    No Win.ini entry found\n"), std::string::npos);

  const auto terminal = RunOnTerminal({PANOINFO_PATH, "--all"}, noIni);
  ASSERT_EQ(terminal.exitCode, kExitNoWinIniEntry) << terminal.out;
  // The dim mark begins after the padding and ends with the text, so the name column stays plain
  // and aligned.
  EXPECT_NE(terminal.out.find("TQGetPanoComments           \x1b[2mNo Win.ini entry found\x1b[0m"),
            std::string::npos) << terminal.out;

  // The option has to win even where the output is a terminal.
  const auto never = RunOnTerminal({PANOINFO_PATH, "--all", "--color=never"}, noIni);
  EXPECT_EQ(never.out.find('\x1b'), std::string::npos);
}

TEST(PanoinfoStub, JsonStaysValidWhateverBytesTheLibraryReturns) {
  TempDir dir;
  const auto result = Panoinfo({"--library", PANOINFO_STUB, "--all", "--json"});
  // One stub answer is "No Win.ini entry found".
  ASSERT_EQ(result.exitCode, kExitNoWinIniEntry) << result.err;
  // Binary mode, as the stub's texts hold control characters that must reach the checker
  // unchanged.
  std::ofstream(dir.path() + "/out.json", std::ios::binary) << result.out;
  {
    // The inner block closes this file, and so writes it out in full, before the checker reads it.
    std::ofstream expected(dir.path() + "/expected.tsv");
    // Texts are written as hex because tabs and line ends in them would break the tab-separated
    // rows: a line end becomes 0a. The casts keep a negative char from being shifted with its
    // sign.
    const auto hex = [](std::string_view text) {
      std::string digits;
      for (const char c : text) {
        static constexpr char kDigits[] = "0123456789abcdef";
        digits += kDigits[static_cast<unsigned char>(c) >> 4U];
        digits += kDigits[static_cast<unsigned char>(c) & 0x0FU];
      }
      return digits;
    };
    for (const auto& entry : kExportCatalogue) {
      // PasteFunc is in the catalogue but has no answer to compare, so it gets no row.
      if (panoinfo::IsQuery(entry)) {
        expected << entry.ordinal << '\t' << hex(StubTextFor(entry.name)) << '\n';
      }
    }
  }
  const auto checked = RunProgram({GPVI_PYTHON3, GPVI_SOURCE_DIR "/tests/panoinfo/check_json.py",
                            dir.path() + "/out.json", dir.path() + "/expected.tsv"});
  EXPECT_EQ(checked.exitCode, 0) << checked.err << result.out;
  // The checker reports how many answers it compared, which shows that none was skipped.
  EXPECT_EQ(checked.out, "checked " + kQueryCount + "\n");
}

TEST(PanoinfoStub, TableShowsControlCharactersEscaped) {
  const auto result = Panoinfo({"--library", PANOINFO_STUB, "--all"});
  ASSERT_EQ(result.exitCode, kExitNoWinIniEntry) << result.err;
  // A raw line end would split the row in two. The table writes such bytes as \x and two
  // upper-case digits, where the JSON has its own escapes.
  EXPECT_NE(result.out.find("line one\\x0Aline two\\x09tab\\x0D\\x01\\x1F\\x7F\n"), std::string::npos);
  EXPECT_NE(result.out.find("\\x1B[31mred\\x1B[0m\n"), std::string::npos);
  // The stub's answer holds a raw ESC, and none may reach the user's terminal.
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
  // U+009B, the C1 form of ESC [.
  EXPECT_NE(result.out.find("\\xC2\\x9B2J C1 CSI\n"), std::string::npos);
  // The empty answer leaves no trailing blanks.
  EXPECT_NE(result.out.find("12  TQGetPanoPrivateBuild\n"), std::string::npos);
}

// What a script asks of panoinfo: is the product installed? The status says
// it, whatever the output's form, and the output stays what it was.
struct StatusCase {
  // Becomes the test's name, so it may hold only letters, digits and underscores.
  std::string name;
  std::vector<std::string> arguments;
  // Takes the place of the sample install's environment; an empty one leaves the environment of
  // the tests unchanged.
  EnvironmentChanges environment;
  int exitCode;
};

class PanoinfoStatus : public ::testing::TestWithParam<StatusCase> {};

// Runs a row and checks that the exit code alone carries the verdict. Stderr must stay empty even
// when an entry is missing, since that is an answer and not an error.
TEST_P(PanoinfoStatus, TellsWhetherEveryQueryFoundItsEntry) {
  const auto& row = GetParam();
  const auto result = Panoinfo(row.arguments, row.environment);
  EXPECT_EQ(result.exitCode, row.exitCode) << result.out;
  EXPECT_EQ(result.err, "");
}

// A path that does not exist, so the result doesn't depend on a Win.ini the machine may have.
const EnvironmentChanges kNoWinIni = {{"WININI", "/nonexistent/win.ini"}};

INSTANTIATE_TEST_SUITE_P(
    Table, PanoinfoStatus,
    ::testing::Values(
        StatusCase{"Installed", {"#2", "#7"}, kDemo, kExitOk},
        StatusCase{"InstalledAllAsJson", {"--all", "--json"}, kDemo, kExitOk},
        StatusCase{"NoWinIni", {"#2"}, kNoWinIni, kExitNoWinIniEntry},
        StatusCase{"NoWinIniAsJson", {"--json", "#4"}, kNoWinIni, kExitNoWinIniEntry},
        StatusCase{"NoWinIniExplained", {"--explain", "#4"}, kNoWinIni, kExitNoWinIniEntry},
        // By the text alone: an empty answer is an answer, and the fixed
        // text is the fixed text, from whatever library.
        StatusCase{"EmptyAnswer", {"--library", PANOINFO_STUB, "TQGetPanoPrivateBuild"}, {},
                   kExitOk},
        StatusCase{"FixedTextFromAnotherLibrary", {"--library", PANOINFO_STUB, "TQGetPanoProductName"},
                   {}, kExitNoWinIniEntry}),
    [](const ::testing::TestParamInfo<StatusCase>& param) { return param.param.name; });

TEST(PanoinfoWriteFailure, OutranksAMissingEntry) {
  // Writing to /dev/full fails as if the disk were full. The query by itself would end with
  // kExitNoWinIniEntry, so kExitOutput shows which of the two failures wins. The quotes keep the
  // shell from taking #2 as a comment.
  const auto result = Shell("'" PANOINFO_PATH "' '#2' >/dev/full", kNoWinIni);
  EXPECT_EQ(result.exitCode, kExitOutput);
  EXPECT_EQ(result.err, "panoinfo: cannot write the output\n");
}

// --prefix names the Wine prefix, over the environment's; --ini FILE of a
// prefix's own Win.ini brings that prefix's C:, unless WINEPREFIX names one.
TEST(PanoinfoPrefix, NamesTheWinePrefixForWinIniAndItsDrives) {
  // An empty folder, used both as a home without a Wine prefix and as a prefix without the
  // product.
  const TempDir home;
  const std::string demoIni = GPVI_DEMO_DIR "/drive_c/windows/win.ini";
  const std::string found = "C:\\Program Files\\Quorvel\n7.4.2.1187\n";
  // No variable leads to the demo here, so a good answer can come only from the options.
  const EnvironmentChanges bare = {
      {"HOME", home.path()}, {"WINEPREFIX", std::nullopt}, {"WININI", std::nullopt}};

  // WINEPREFIX points at the empty folder, so the answers are right only if --prefix outranks it.
  const auto prefix = Panoinfo({"--prefix", GPVI_DEMO_DIR, "#2", "#7"},
                               {{"WINEPREFIX", home.path()}, {"WININI", std::nullopt}});
  EXPECT_EQ(prefix.exitCode, kExitOk) << prefix.err;
  EXPECT_EQ(prefix.out, found);

  // The version needs a file on C:, and only the place of this Win.ini, below drive_c/windows,
  // tells where that drive lies.
  const auto ini = Panoinfo({"--ini", demoIni, "#2", "#7"}, bare);
  EXPECT_EQ(ini.exitCode, kExitOk) << ini.err;
  EXPECT_EQ(ini.out, found);

  auto named = bare;
  // The named prefix now decides where C: is. Win.ini is still the demo's, so the install path is
  // answered, but its folder is looked for in the empty prefix and the version is not found.
  named["WINEPREFIX"] = home.path();
  const auto elsewhere = Panoinfo({"--ini", demoIni, "#2", "#7"}, named);
  EXPECT_EQ(elsewhere.exitCode, kExitNoWinIniEntry) << elsewhere.err;
  EXPECT_EQ(elsewhere.out, "C:\\Program Files\\Quorvel\nNo Win.ini entry found\n");
}

// One bad command line and how it must be refused. The arguments run against the working sample
// install, so a failure can't come from a missing product.
struct ErrorCase {
  std::string name;
  std::vector<std::string> arguments;
  int exitCode;
  std::string message;  // the whole of stderr after "panoinfo: "
};

class PanoinfoErrors : public ::testing::TestWithParam<ErrorCase> {};

// Each error is one line on stderr, nothing on stdout, and its own exit code.
TEST_P(PanoinfoErrors, OneLineAndItsExitCode) {
  const auto& error = GetParam();
  const auto result = Panoinfo(error.arguments);
  EXPECT_EQ(result.exitCode, error.exitCode);
  // Nothing may be printed before the error is noticed, or a script would take half an output for
  // an answer.
  EXPECT_EQ(result.out, "");
  // The whole of stderr is compared, so a second line or a raw control character from the
  // arguments would fail.
  EXPECT_EQ(result.err, "panoinfo: " + error.message + "\n");
}

// Escapes in the expected messages are literal text: an argument with a real line end must come
// back as the four characters \x0A. The two rows with the partial stub name the first export
// panoinfo misses for that request.
INSTANTIATE_TEST_SUITE_P(
    Table, PanoinfoErrors,
    ::testing::Values(
        ErrorCase{"NoRequest", {}, kExitUsage,
                  "nothing to ask: give query names, --all or --paste NAME (see panoinfo --help)"},
        ErrorCase{"UnknownOption", {"--bogus"}, kExitUsage, "unknown option --bogus (see panoinfo --help)"},
        ErrorCase{"MissingValue", {"--ini"}, kExitUsage, "option --ini needs a value"},
        ErrorCase{"EmptyPrefix", {"--prefix=", "#2"}, kExitUsage, "--prefix needs a folder"},
        ErrorCase{"ValueForFlag", {"--all=yes"}, kExitUsage, "option --all takes no value"},
        ErrorCase{"TwoRequests", {"--all", "TQGetPanoComments"}, kExitUsage,
                  "give query names, --all or --paste NAME, not several of them"},
        ErrorCase{"UnknownName", {"TQGetPanoComment"}, kExitUnknownQuery,
                  NoQueryNamed("TQGetPanoComment")},
        // Arguments and paths come from outside: what they hold that would
        // break the line or drive the terminal is shown escaped.
        ErrorCase{"UnknownNameWithLineEnd", {"a\nb"}, kExitUnknownQuery,
                  NoQueryNamed("a\\x0Ab")},
        ErrorCase{"UnknownOptionWithEscape", {"--\x1b[31mx"}, kExitUsage,
                  "unknown option --\\x1B[31mx (see panoinfo --help)"},
        ErrorCase{"LibraryPathWithLineEnd", {"--library", "/nonexistent/a\nb.so", "#2"}, kExitLibraryLoad,
                  "cannot load the library: /nonexistent/a\\x0Ab.so: cannot open "
                  "shared object file: No such file or directory"},
        ErrorCase{"OrdinalTooLarge", {OrdinalPastTheLast()}, kExitUnknownQuery,
                  NoQueryNamed(OrdinalPastTheLast())},
        ErrorCase{"OrdinalNotDecimal", {"--ordinal", "0x7"}, kExitUnknownQuery,
                  NoQueryNamed("0x7")},
        ErrorCase{"OrdinalOfPasteFunc", {"#1"}, kExitUnknownQuery, "PasteFunc (ordinal 1) is not a query; use --paste NAME"},
        ErrorCase{"NameOfPasteFunc", {"pastefunc"}, kExitUnknownQuery,
                  "PasteFunc (ordinal 1) is not a query; use --paste NAME"},
        ErrorCase{"LibraryMissing", {"--library", "/nonexistent/libGetPanoVersionInfo.so", "--all"}, kExitLibraryLoad,
                  "cannot load the library: /nonexistent/libGetPanoVersionInfo.so: cannot open "
                  "shared object file: No such file or directory"},
        ErrorCase{"ExportMissing", {"--library", PANOINFO_STUB_PARTIAL, "--all"}, kExitMissingExport,
                  "the library has no export TQGetPanoComments"},
        ErrorCase{"PasteFuncMissing", {"--library", PANOINFO_STUB_PARTIAL, "--paste", "x"}, kExitMissingExport,
                  "the library has no export PasteFunc"}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return param.param.name; });

TEST(PanoinfoStub, PartialLibraryStillAnswersTheExportsItHas) {
  // The same library fails for --all in the table above. Asking for #2 alone succeeds, so an
  // export that isn't needed must not be demanded.
  const auto result = Panoinfo({"--library", PANOINFO_STUB_PARTIAL, "#2"});
  EXPECT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_EQ(result.out, "partial\n");
  // The JSON names the file loaded, found through an export it does have.
  const auto json = Panoinfo({"--library", PANOINFO_STUB_PARTIAL, "--json", "#2"});
  EXPECT_EQ(json.exitCode, kExitOk) << json.err;
  // Only the end of the path is compared, as the folder depends on the build.
  EXPECT_NE(json.out.find("libpanoinfo_stub_partial.so\""), std::string::npos) << json.out;
}

TEST(PanoinfoHelp, ListsEveryExitCodeQueryAndVariable) {
  const auto help = Panoinfo({"--help"});
  EXPECT_EQ(help.exitCode, kExitOk);
  const auto& last = kExportCatalogue.back();
  // Each element is made a std::string because the list needs one common type. A line end at the
  // front of a text pins it to the start of a line, so a variable mentioned within a sentence
  // doesn't count.
  for (const std::string& line :
       {std::string("  4  the library can't be loaded\n"),
        std::string("  7  a query answered \"No Win.ini entry found\""),
        "  #" + std::to_string(last.ordinal) + "  " + std::string(last.name) + "\n",
        std::string("\n  WININI "), std::string("\n  WINEPREFIX "), std::string("\n  HOME "),
        std::string("\n  LC_ALL, LC_CTYPE, LANG\n"), std::string("\n  LC_ALL, LC_MESSAGES, LANG\n")}) {
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(Panoinfo({"--version"}).out, "panoinfo " GPVI_VERSION "\n");
}

}  // namespace
}  // namespace gpvi::test
