// SPDX-License-Identifier: MIT
// Writes the fuzzers' starting inputs from the test fixtures' writer, so
// that no binary seeds live in the repository. Usage: seed_generator DIR;
// makes DIR/<target>/<name> for each target.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/pe_writer.h"

namespace {

namespace fs = std::filesystem;
using gpvi::test::Bytes;
using gpvi::test::PeFormat;
using gpvi::test::PeImage;
using gpvi::test::VersionResource;

// The iterator range keeps NUL bytes inside the text and adds no terminator, so a seed holds
// exactly the string's bytes.
Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }

// The two numbers hold the version in 16-bit halves: 0x00070002 is 7 and 2, 0x0000000B is 0 and
// 11, which agrees with the FileVersion text.
VersionResource Typical() {
  return gpvi::test::TypicalVersion({{"CompanyName", "Quorvel Software"},
                                     {"FileVersion", "7, 2, 0, 11"},
                                     {"OriginalFilename", "Pano.exe"},
                                     {"ProductName", "Pano \xC2\xA9 2026"}},
                                    0x00070002, 0x0000000B);
}

// The block variants real files show, each a quirk the reader must take.
std::vector<std::pair<std::string, VersionResource>> Blocks() {
  std::vector<std::pair<std::string, VersionResource>> blocks;
  blocks.emplace_back("typical", Typical());

  // Indices 0 to 2 below need Typical() to keep at least three strings in its first table.
  VersionResource unpadded = Typical();
  unpadded.unpaddedLastChild = true;
  unpadded.stringTables[0].strings[0].omitTerminator = true;
  unpadded.stringTables[0].strings[1].valueLengthInBytes = true;
  unpadded.stringTables[0].strings[2].lengthIncludesPadding = true;
  blocks.emplace_back("quirks", unpadded);

  VersionResource dotnet = Typical();
  dotnet.varFileInfoFirst = true;
  dotnet.binaryTypeOnContainers = true;
  dotnet.stringTables[0].name = "000004b0";
  // The low half of each entry is the language, the high half the code page: 0x04B00000 gives 0000
  // and 04b0, the digits of the table name above. QueryAsTheLibraryDoes builds its string paths
  // from the first entry alone.
  dotnet.translations = std::vector<std::uint32_t>{0x04B00000, 0x04E40407};
  blocks.emplace_back("varfirst", dotnet);

  VersionResource bare = Typical();
  // With no translations, the string queries fall back to the reader's default language and code
  // page.
  bare.translations.reset();
  bare.fixedValueLength = 40;
  blocks.emplace_back("bare", bare);
  return blocks;
}

void Write(const fs::path& path, const Bytes& bytes) {
  // Succeeds when the directory is already there, so main prepares nothing. A failure throws.
  fs::create_directories(path.parent_path());
  gpvi::test::WriteBytes(path, bytes);
}

void VersionFileSeeds(const fs::path& dir) {
  for (const auto& [name, resource] : Blocks()) {
    Write(dir / (name + ".pe32"), gpvi::test::BuildPeWithVersion(resource, PeFormat::Pe32));
  }
  Write(dir / "typical.pe32plus", gpvi::test::BuildPeWithVersion(Typical(), PeFormat::Pe32Plus));

  PeImage languages;
  languages.format = PeFormat::Pe32Plus;
  languages.otherResourceTypes = {3, 24};
  languages.resourceSectionName = ".data";
  for (const unsigned language : {0x0407U, 0x0409U, 0x0000U}) {
    // All three languages carry the same block, so the texts are equal whichever one is chosen.
    // The cast is needed because braces refuse a narrowing conversion.
    languages.versions.push_back({static_cast<std::uint16_t>(language), 1, gpvi::test::BuildVersionBlock(Typical())});
  }
  Write(dir / "languages.pe32plus", gpvi::test::BuildPe(languages));

  PeImage none;
  none.otherResourceTypes = {24};
  Write(dir / "no-version.pe32", gpvi::test::BuildPe(none));
}

// A byte of path length, a byte of shortfall, the paths, then the block.
void VerQuerySeeds(const fs::path& dir) {
  // The fuzzer splits these at '\n' into five queries; the fourth doubles its separators, changes
  // case and ends in a backslash. They come to 134 bytes and must stay within 255, since the
  // length is stored in one byte: a larger count would wrap and the remaining paths would be read
  // as block data.
  const std::string paths =
      "\\\n\\VarFileInfo\\Translation\n\\StringFileInfo\\040904b0\\ProductName\n"
      "\\\\stringfileinfo\\\\040904B0\\\\originalfilename\\\n\\StringFileInfo\\040904b0";
  for (const auto& [name, resource] : Blocks()) {
    // Only "quirks" gets a buffer 40 bytes short, so that the layout has to cut it. The match is
    // by the name given in Blocks().
    Bytes seed{static_cast<std::uint8_t>(paths.size()), name == "quirks" ? std::uint8_t{40} : std::uint8_t{0}};
    seed.insert(seed.end(), paths.begin(), paths.end());
    const Bytes block = gpvi::test::BuildVersionBlock(resource);
    seed.insert(seed.end(), block.begin(), block.end());
    Write(dir / name, seed);
  }
}

// The capacity, section, key and default (NUL-ended), then the file.
// The fuzzers' first byte picks the user's locale (fuzz/user_locale.h).
constexpr std::uint8_t kWestern = 0;
// These values are indices into kLocales, 1 being ru_RU and 2 ja_JP, so they must follow that
// array's order.
constexpr std::uint8_t kRussian = 1;
constexpr std::uint8_t kJapanese = 2;

void ProfileSeeds(const fs::path& dir) {
  const auto seed = [](std::uint8_t capacity, const std::string& names, const std::string& ini,
                       std::uint8_t locale = kWestern) {
    // Braces make this two bytes, locale then capacity; parentheses would mean a count and a fill
    // value.
    Bytes bytes{locale, capacity};
    bytes.insert(bytes.end(), names.begin(), names.end());
    bytes.insert(bytes.end(), ini.begin(), ini.end());
    return bytes;
  };
  // The explicit length, 16 + 17 + 8 = 41 with the NULs, is needed because a plain literal would
  // end at the first NUL.
  const std::string names{"Quorvel Install\0InstallDirectory\0FAILURE\0", 41};
  Write(dir / "plain", seed(131, names, "[Quorvel Install]\nInstallDirectory=C:\\Quorvel\n"));
  Write(dir / "crlf-quotes",
        seed(131, names,
             "; comment\r\n[windows]\r\nload=\r\n[ quorvel install ]  trailing\r\n"
             "  installdirectory  =  \"C:\\Program Files\\Q\"  \r\nInstallDirectory=second\r\n"));
  // The key also stands under [Other], which tells a lookup that ignores sections. The quoted text
  // has 10 characters, more than the capacity of 8.
  Write(dir / "cr-only", seed(8, names, "[Other]\rInstallDirectory=no\r[Quorvel Install]\rInstallDirectory='x y z long'\r"));
  Write(dir / "bom-utf8",
        seed(131, names, "\xEF\xBB\xBF[Quorvel Install]\nInstallDirectory=C:\\Caf\xC3\xA9\n"));
  Write(dir / "bom-utf16",
        seed(131, names, std::string("\xFF\xFE[\0Q\0]\0\n\0k\0=\0v\0\n\0", 18)));
  // An unclosed header and a key without '=' each come before the proper form.
  Write(dir / "no-equals",
        seed(2, names, "[Quorvel Install\n[Quorvel Install]\nInstallDirectory\nInstallDirectory=hidden\n"));
  // CA E2 EE is not valid UTF-8, so the reading depends on the locale byte.
  Write(dir / "cp1251",
        seed(131, names, "[Quorvel Install]\r\nInstallDirectory=C:\\\xCA\xE2\xEE\r\n", kRussian));
  // ソフト and a lead byte where the capacity cuts.
  Write(dir / "cp932",
        seed(6, names, "[Quorvel Install]\r\nInstallDirectory=C:\\\x83\x5C\x83\x74\x83\x67\r\n",
             kJapanese));
}

void ResolveNameSeeds(const fs::path& dir) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"drive", R"(C:\Program Files\Quorvel\Pano.exe)"},
      {"case", R"(c:/PROGRAM FILES//quorvel\\PANO.exe)"},
      {"relative", R"(sub dir\..\fg.exe)"},
      {"dots", R"(C:\..\..\Program Files\.\Quorvel\..\Quorvel\pano.exe)"},
      {"absolute", R"(\tmp)"},
      {"loop", R"(loop\loop\x)"},
      {"mixed", R"(C:\a\b\C\X)"},
      // Letters past ASCII in another case: UTF-8, then Windows-1252.
      {"unicode-case", "C:\\\xD0\xBA\xD0\x92\xD0\x9E\xD0\xA0\xD0\xB2\xD0\xB5\xD0\xBB\\\xD1\x8F"},
      {"latin1-case", "C:\\m\xDCLLER\\X"},
  };
  // The leading zero byte picks locale "C". It is built by count because a "\0" literal would
  // convert to an empty string.
  for (const auto& [file, name] : names) Write(dir / file, Text(std::string(1, '\0') + name));
  // ソフト\表 in 932, each with a trail byte 0x5C.
  Write(dir / "cp932", Text("\x02" R"(C:\)" "\x83\x5C\x83\x74\x83\x67\\\x95\x5C"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fputs("usage: seed_generator DIR\n", stderr);
    return 2;
  }
  const fs::path dir = argv[1];
  // Nothing here catches an exception, so a failed write ends the program and leaves the later
  // seeds unwritten.
  VersionFileSeeds(dir / "version_file");
  VerQuerySeeds(dir / "ver_query");
  ProfileSeeds(dir / "profile");
  ResolveNameSeeds(dir / "resolve_name");
  return 0;
}
