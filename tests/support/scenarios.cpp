// SPDX-License-Identifier: MIT
#include "support/scenarios.h"

#include <utility>

namespace gpvi::test {
namespace {

// The answer when the install directory or usable version data cannot be had. An item missing from
// a readable file gives PNInfoString or the empty text instead, and the scenarios keep the two
// apart.
constexpr char kNoEntry[] = "No Win.ini entry found";

// Every string a Pano file can answer, each value distinct.
const std::vector<std::pair<std::string, std::string>> kPanoStrings = {
    {"Comments", "Built for testing"},
    {"CompanyName", "Quorvel Systems"},
    {"FileDescription", "Pano panorama editor"},
    {"FileVersion", "4, 2, 0, 17"},
    {"InternalName", "pano"},
    {"LegalCopyright", "Copyright 2026 Quorvel"},
    {"LegalTrademarks", "Pano is a mark of Quorvel"},
    {"OriginalFilename", "PANO.EXE"},
    {"PrivateBuild", "private 9"},
    {"ProductName", "Pano Suite"},
    {"ProductVersion", "4.2"},
    {"SpecialBuild", "special 3"},
};

Bytes Pe(const VersionResource& resource, PeFormat format = PeFormat::Pe32) {
  return BuildPeWithVersion(resource, format);
}

Bytes TypicalPe(std::vector<std::pair<std::string, std::string>> strings,
                std::uint32_t fileVersionMS = 0x00010000, std::uint32_t fileVersionLS = 0) {
  return Pe(TypicalVersion(std::move(strings), fileVersionMS, fileVersionLS));
}

// A version resource with a valid fixed record and no string table at all.
VersionResource FixedOnly(std::uint32_t fileVersionMS, std::uint32_t fileVersionLS) {
  VersionResource resource = TypicalVersion({}, fileVersionMS, fileVersionLS);
  // Clearing the list removes the table itself, not just its strings, so string queries find
  // nothing while the numeric version still answers.
  resource.stringTables.clear();
  return resource;
}

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

// Looks up the export for each key and keeps the order of the input. A key without a row below is
// dropped silently, so a new string needs a row here or it goes unchecked. FileVersion maps to the
// export ending in 1, which reads the string; the one ending in 2 reads the fixed record and gets
// its check separately.
std::vector<Check> PanoChecks(const std::vector<std::pair<std::string, std::string>>& expected) {
  static const std::vector<std::pair<std::string, std::string>> kExportForKey = {
      {"Comments", "TQGetPanoComments"},
      {"CompanyName", "TQGetPanoCompanyName"},
      {"FileDescription", "TQGetPanoFileDescription"},
      {"FileVersion", "TQGetPanoFileVersion1"},
      {"InternalName", "TQGetPanoInternalName"},
      {"LegalCopyright", "TQGetPanoLegalCopyRight"},
      {"LegalTrademarks", "TQGetPanoLegalTradeMarks"},
      {"OriginalFilename", "TQGetPanoOriginalFileName"},
      {"PrivateBuild", "TQGetPanoPrivateBuild"},
      {"ProductName", "TQGetPanoProductName"},
      {"ProductVersion", "TQGetPanoProductVersion"},
      {"SpecialBuild", "TQGetPanoSpecialBuild"},
  };
  std::vector<Check> checks;
  for (const auto& [key, value] : expected) {
    for (const auto& [candidate, exportName] : kExportForKey) {
      if (candidate == key) checks.push_back({exportName, value});
    }
  }
  return checks;
}

// Gives ten exports from the three program families the same expected answer. TQGetPanoInstallPath
// is left out because it depends on Win.ini alone; callers add it with the answer their ini text
// calls for.
std::vector<Check> EveryVersionQuery(const std::string& expected) {
  std::vector<Check> checks;
  for (const char* name :
       {"TQGetPanoComments", "TQGetPanoFileVersion2", "TQGetPanoSpecialBuild",
        "TQGetQVFileDescription", "TQGetQVFileVersion2", "TQGetQVOriginalFileName",
        "TQGetQVK3AboutVersion", "TQGetForgeFileVersion1", "TQGetForgeFileVersion2",
        "TQGetForgeK3AboutVersion"}) {
    checks.push_back({name, expected});
  }
  return checks;
}

std::vector<Scenario> MakeScenarios() {
  std::vector<Scenario> table;

  table.push_back({"every Pano string field and the numeric version", InstallIni(),
                   {{"Pano.exe", TypicalPe(kPanoStrings, 0x00040002, 0x00000011)}},
                   PanoChecks(kPanoStrings)});
  table.back().checks.push_back({"TQGetPanoFileVersion2", "4.2.0.17"});
  table.back().checks.push_back({"TQGetPanoInstallPath", "{dir}"});

  table.push_back(
      {"QV and Forge queries read their own files", InstallIni(),
       {{"quorvel.exe",
         TypicalPe({{"FileDescription", "QV viewer"},
                    {"FileVersion", "10.0.2.7"},
                    {"OriginalFilename", "quorvel.exe"},
                    {"ProductVersion", "10.0"}},
                   0x000A0000, 0x00020007)},
        {"fg.exe", TypicalPe({{"FileDescription", "Forge builder"},
                              {"FileVersion", "3.1"},
                              {"OriginalFilename", "FG.EXE"},
                              {"ProductVersion", "2026 R1 "}},
                             0x00070000, 0x00010017)}},
       {{"TQGetQVFileDescription", "QV viewer"},
        {"TQGetQVFileVersion1", "10.0.2.7"},
        {"TQGetQVFileVersion2", "10.0.2.7"},
        {"TQGetQVOriginalFileName", "quorvel.exe"},
        {"TQGetQVK3AboutVersion", "10.010.0.2.7"},
        {"TQGetForgeFileDescription", "Forge builder"},
        {"TQGetForgeFileVersion1", "3.1"},
        {"TQGetForgeFileVersion2", "7.0.1.23"},
        {"TQGetForgeOriginalFileName", "FG.EXE"},
        {"TQGetForgeK3AboutVersion", "2026 R1 3.1"},
        {"TQGetPanoComments", kNoEntry}}});

  table.push_back({"no Quorvel Install section", "[Other]\nInstallDirectory={dir}\n",
                   {{"Pano.exe", TypicalPe(kPanoStrings)}},
                   EveryVersionQuery(kNoEntry)});
  table.back().checks.push_back({"TQGetPanoInstallPath", kNoEntry});

  table.push_back({"section without InstallDirectory",
                   "[Quorvel Install]\nPNInfoString=fallback\n",
                   {{"Pano.exe", TypicalPe(kPanoStrings)}},
                   EveryVersionQuery(kNoEntry)});
  table.back().checks.push_back({"TQGetPanoInstallPath", kNoEntry});

  table.push_back({"program files missing while PNInfoString is set",
                   InstallIni("PNInfoString=fallback\n"), {}, EveryVersionQuery(kNoEntry)});
  table.back().checks.push_back({"TQGetPanoInstallPath", "{dir}"});

  {
    PeImage noVersion;
    Bytes notPe = {'M', 'Z', 'n', 'o', 't', ' ', 'a', ' ', 'P', 'E'};
    VersionResource badSignature = TypicalVersion(kPanoStrings);
    badSignature.fixed->signature = 0xFEEF04BC;
    table.push_back({"files that are not loadable or carry no valid version data",
                     InstallIni("PNInfoString=fallback\n"),
                     {{"Pano.exe", BuildPe(noVersion)},
                      {"quorvel.exe", notPe},
                      {"fg.exe", Pe(badSignature)}},
                     {{"TQGetPanoCompanyName", kNoEntry},
                      {"TQGetPanoFileVersion2", kNoEntry},
                      {"TQGetQVFileVersion2", kNoEntry},
                      {"TQGetQVK3AboutVersion", kNoEntry},
                      {"TQGetForgeFileDescription", kNoEntry},
                      {"TQGetForgeFileVersion2", kNoEntry}}});
  }

  table.push_back({"item missing, no PNInfoString: the empty text", InstallIni(),
                   {{"Pano.exe", TypicalPe({{"CompanyName", "Quorvel Systems"}})}},
                   {{"TQGetPanoComments", ""},
                    {"TQGetPanoSpecialBuild", ""},
                    {"TQGetPanoCompanyName", "Quorvel Systems"}}});

  table.push_back({"empty value and missing key both take the fallback",
                   InstallIni("PNInfoString=  see vendor  \n"),
                   {{"Pano.exe", TypicalPe({{"Comments", ""}, {"CompanyName", "Q"}})}},
                   {{"TQGetPanoComments", "see vendor"},
                    {"TQGetPanoPrivateBuild", "see vendor"},
                    {"TQGetPanoCompanyName", "Q"}}});

  for (const auto& [stored, expected] :
       std::vector<std::pair<std::string, std::string>>{{"FAILURE", ""},
                                                        {"failure", "failure"},
                                                        {"FAILURES", "FAILURES"},
                                                        {"", ""},
                                                        {Repeat('f', 140), Repeat('f', 130)}}) {
    table.push_back({"PNInfoString=" + stored.substr(0, 12),
                     InstallIni("PNInfoString=" + stored + "\n"),
                     {{"fg.exe", Pe(FixedOnly(0x00010002, 0x00030004))}},
                     {{"TQGetForgeFileDescription", expected},
                      {"TQGetForgeK3AboutVersion", expected},
                      {"TQGetForgeFileVersion2", "1.2.3.4"}}});
  }

  for (const auto& [ms, ls, text] : std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>{
           {0, 0, "0.0.0.0"},
           {0x00070000, 0x00010017, "7.0.1.23"},
           {0xFFFFFFFF, 0xFFFFFFFF, "65535.65535.65535.65535"}}) {
    table.push_back({"numeric version " + text, InstallIni("PNInfoString=fallback\n"),
                     {{"Pano.exe", TypicalPe({{"FileVersion", "1, 0, 0, 0"}}, ms, ls)}},
                     {{"TQGetPanoFileVersion2", text}, {"TQGetPanoFileVersion1", "1, 0, 0, 0"}}});
  }

  table.push_back(
      {"about-version halves", InstallIni("PNInfoString=fallback\n"),
       {{"quorvel.exe", TypicalPe({{"ProductVersion", ""}, {"FileVersion", "5.6"}})},
        {"fg.exe", TypicalPe({{"ProductVersion", "2.0"}})}},
       {{"TQGetQVK3AboutVersion", "5.6"}, {"TQGetForgeK3AboutVersion", "2.0"}}});

  table.push_back({"about-version of two long values is cut to 259 bytes", InstallIni(),
                   {{"fg.exe", TypicalPe({{"ProductVersion", Repeat('p', 200)},
                                          {"FileVersion", Repeat('v', 200)}})}},
                   {{"TQGetForgeK3AboutVersion", Repeat('p', 200) + Repeat('v', 59)}}});

  table.push_back(
      {"value lengths at the 259-byte limit", InstallIni(),
       {{"Pano.exe", TypicalPe({{"Comments", Repeat('c', 259)},
                                {"CompanyName", Repeat('n', 400)},
                                {"ProductName", Repeat('a', 258) + "\xC2\xA9"}})}},
       {{"TQGetPanoComments", Repeat('c', 259)},
        {"TQGetPanoCompanyName", Repeat('n', 259)},
        // "©" is one byte in 1252, the code page the tables run in: it
        // fits, though it takes two here.
        {"TQGetPanoProductName", Repeat('a', 258) + "\xC2\xA9"}}});

  table.push_back({"non-ASCII text comes back in the 8-bit code page", InstallIni(),
                   {{"Pano.exe", TypicalPe({{"LegalCopyright", "\xC2\xA9 2026 Quorvel"},
                                            {"Comments", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"}})}},
                   {{"TQGetPanoLegalCopyRight", "\xC2\xA9 2026 Quorvel"},
                    {"TQGetPanoComments", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"}}});

  {
    VersionResource noTranslation = TypicalVersion({{"CompanyName", "in 040904e4"}});
    noTranslation.translations.reset();
    noTranslation.stringTables[0].name = "040904E4";
    VersionResource shortTranslation = TypicalVersion({{"FileDescription", "short table"}});
    shortTranslation.translations = std::vector<std::uint32_t>{};
    shortTranslation.stringTables[0].name = "040904e4";
    table.push_back({"without a usable translation the 040904e4 table is read", InstallIni(),
                     {{"Pano.exe", Pe(noTranslation)}, {"quorvel.exe", Pe(shortTranslation)}},
                     {{"TQGetPanoCompanyName", "in 040904e4"},
                      {"TQGetPanoFileVersion2", "1.0.0.0"},
                      {"TQGetQVFileDescription", "short table"}}});
  }

  {
    VersionResource twoTables = TypicalVersion({{"CompanyName", "German"}});
    twoTables.stringTables[0].name = "040704b0";
    StringTable english =
        TypicalVersion({{"CompanyName", "English"}, {"ProductName", "English only"}})
            .stringTables.front();
    english.name = "040904B0";
    twoTables.stringTables.push_back(english);
    twoTables.translations = std::vector<std::uint32_t>{0x04B00407, 0x04B00409};
    table.push_back({"only the first translation's table is read", InstallIni(),
                     {{"Pano.exe", Pe(twoTables)}},
                     {{"TQGetPanoCompanyName", "German"}, {"TQGetPanoProductName", ""}}});
  }

  table.push_back({"PE32+ image, upper-case table name", InstallIni(),
                   {{"Pano.exe", Pe(TypicalVersion({{"CompanyName", "sixty-four"}}),
                                    PeFormat::Pe32Plus)}},
                   {{"TQGetPanoCompanyName", "sixty-four"}}});

  table.push_back({"file names differ from the targets only in letter case", InstallIni(),
                   {{"PANO.EXE", TypicalPe({{"CompanyName", "upper"}})},
                    {"Quorvel.exe", TypicalPe({{"OriginalFilename", "capital"},
                                               {"FileDescription", "capital too"}})}},
                   {{"TQGetPanoCompanyName", "upper"},
                    {"TQGetQVOriginalFileName", "capital"},
                    {"TQGetQVFileDescription", "capital too"}}});

  table.push_back({"install directory of exactly 130 characters is used whole",
                   InstallIni(), {{"Pano.exe", TypicalPe({{"CompanyName", "at 130"}})}},
                   {{"TQGetPanoCompanyName", "at 130"}, {"TQGetPanoInstallPath", "{dir}"}},
                   130});

  table.push_back({"install directory of 131 characters loses its last",
                   "[Quorvel Install]\nInstallDirectory={dir}X\n",
                   {{"Pano.exe", TypicalPe({{"CompanyName", "cut to 130"}})}},
                   {{"TQGetPanoCompanyName", "cut to 130"}, {"TQGetPanoInstallPath", "{dir}"}},
                   130});

  table.push_back({"trailing backslash, quotes and blanks in Win.ini",
                   "[ quorvel install ]\n  installdirectory = \"{dir}\\\"  \n",
                   {{"quorvel.exe", TypicalPe({{"FileDescription", "still found"}})}},
                   {{"TQGetQVFileDescription", "still found"},
                    {"TQGetPanoInstallPath", "{dir}\\"}}});

  table.push_back({"empty install directory gives the bare file name",
                   "[Quorvel Install]\nInstallDirectory=\nPNInfoString=fallback\n",
                   {{"Pano.exe", TypicalPe({{"CompanyName", "unreachable"}})}},
                   {{"TQGetPanoCompanyName", kNoEntry}, {"TQGetPanoInstallPath", ""}}});

  table.push_back({"no install directory: the relative FAILURE path is tried",
                   "[Quorvel Install]\nPNInfoString=fallback\n",
                   {{"FAILURE/Pano.exe", TypicalPe({{"CompanyName", "relative"}})}},
                   {{"TQGetPanoCompanyName", "relative"},
                    {"TQGetPanoComments", "fallback"},
                    {"TQGetPanoInstallPath", kNoEntry}},
                   0, true});

  return table;
}

}  // namespace

// Extra lines land inside the Quorvel Install section, so they can add keys to it; each must bring
// its own line end.
std::string InstallIni(const std::string& extraLines) {
  return "[Quorvel Install]\r\nInstallDirectory={dir}\r\n" + extraLines;
}

std::string WithInstallDir(std::string text, const std::string& installDir) {
  const std::string token = "{dir}";
  // The search resumes behind the inserted text, so a directory that itself contains the token is
  // not expanded again and the loop ends.
  for (std::size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + installDir.size())) {
    text.replace(at, token.size(), installDir);
  }
  return text;
}

const std::vector<Scenario>& Scenarios() {
  // Built once, on the first call; the reference stays valid until the program exits. The builder
  // reads kPanoStrings, so the first call must come after this file's globals are initialised.
  static const std::vector<Scenario> table = MakeScenarios();
  return table;
}

}  // namespace gpvi::test
