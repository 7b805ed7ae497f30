// Writes what the installer test packs and what it expects back:
//   installer_payload DIR
// DIR/programs/Pano.exe, quorvel.exe, fg.exe: the three programs, with
//   version texts beyond ASCII; Pano.exe holds a German and an English
//   string table (the translation names the German one first), fg.exe is a
//   64-bit image;
// DIR/texts.nsh: the install folder and the PNInfoString text, as the
//   installer script includes them (UTF-8 behind a byte-order mark, which
//   makensis reads so);
// DIR/expected.tsv: per query, its name, then the answer as hex, in UTF-8
//   (the Linux library) and in Windows-1252 (the DLL under a U.S. English
//   Wine).
// The answers follow from the resources written here, not from the
// library's code: the item of the table the first translation names, the
// PNInfoString text where that item is empty or missing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/utf8_encoding.h"
#include "queries/export_catalogue.h"
#include "support/pe_writer.h"

namespace {

using gpvi::test::PeFormat;
using gpvi::test::StringTable;
using gpvi::test::VersionResource;

// What the installer writes: a 32-bit installer's $PROGRAMFILES32 in a
// 64-bit prefix, then a folder whose name is not ASCII.
constexpr std::string_view kFolder = "Quorvel Systems\\Größe";
constexpr std::string_view kInstallPath = "C:\\Program Files (x86)\\Quorvel Systems\\Größe";
constexpr std::string_view kInfoText = "Lizenz: Müller GmbH — Zürich, „Pano“ 8.1";

using Strings = std::vector<std::pair<std::string, std::string>>;

struct Program {
  std::string file;  // as the catalogue names it, without the backslash
  PeFormat format;
  std::uint32_t versionMs;
  std::uint32_t versionLs;
  std::vector<std::uint32_t> translations;  // language | code page << 16
  std::vector<std::pair<std::string, Strings>> tables;
};

std::vector<Program> Programs() {
  return {
      {"Pano.exe",
       PeFormat::Pe32,
       0x00080001,
       0x00000971,
       {0x04B00407, 0x04B00409},
       {{"040704B0",
         {{"Comments", "Für Größe und Maß — „Pano“"},
          {"CompanyName", "Quorvel Systems GmbH"},
          {"FileDescription", "Pano Bildbearbeitung für Fotografen"},
          {"FileVersion", "8.1.0.2417"},
          {"InternalName", "Pano"},
          {"LegalCopyright", "© 2019–2026 Quorvel Systems GmbH"},
          {"LegalTrademarks", "Pano® ist eine Marke der Quorvel Systems GmbH"},
          {"OriginalFilename", "Pano.exe"},
          {"PrivateBuild", ""},  // empty: the PNInfoString text
          {"ProductName", "Pano Größe"},
          {"ProductVersion", "8.1"}}},  // no SpecialBuild: the PNInfoString text
        {"040904B0",
         {{"Comments", "For size and measure"},
          {"CompanyName", "Quorvel Systems Inc."},
          {"FileDescription", "Pano image editing for photographers"},
          {"FileVersion", "8.1.0.2417 (English)"},
          {"InternalName", "Pano-en"},
          {"LegalCopyright", "Copyright 2019-2026"},
          {"LegalTrademarks", "Pano is a trademark"},
          {"OriginalFilename", "Pano-en.exe"},
          {"PrivateBuild", "English private build"},
          {"ProductName", "Pano Size"},
          {"ProductVersion", "8.1 en"},
          {"SpecialBuild", "English special build"}}}}},
      {"quorvel.exe",
       PeFormat::Pe32,
       0x00050002,
       0x00010058,
       {0x04B00409},
       {{"040904B0",
         {{"FileDescription", "QV Viewer – Schnellansicht für Entwürfe"},
          {"FileVersion", "5.2.1.88"},
          {"OriginalFilename", "Quorvel.exe"},
          {"ProductVersion", "5.2 Pro"}}}}},
      {"fg.exe",
       PeFormat::Pe32Plus,
       0x00030000,
       0x00070001,
       {0x04B00409},
       {{"040904B0",
         {{"FileDescription", "Forge — Bauserver (64 Bit)"},
          {"FileVersion", "3.0.7.1"},
          {"OriginalFilename", "fg.exe"},
          {"ProductVersion", "3.0"}}}}},
  };
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

const Program& ProgramFor(const std::vector<Program>& programs, std::string_view target) {
  for (const Program& program : programs) {
    if (EqualIgnoringAsciiCase(target.substr(1), program.file)) return program;
  }
  std::fprintf(stderr, "no program for %.*s\n", static_cast<int>(target.size()), target.data());
  std::exit(2);
}

// The item of the table the first translation names; empty when missing.
std::string Item(const Program& program, std::string_view key) {
  const std::uint32_t first = program.translations.front();
  char name[9];
  std::snprintf(name, sizeof name, "%04X%04X", first & 0xFFFFU, first >> 16U);
  for (const auto& [tableName, strings] : program.tables) {
    if (tableName != name) continue;
    for (const auto& [itemKey, value] : strings) {
      if (itemKey == key) return value;
    }
  }
  return "";
}

std::string Answer(const std::vector<Program>& programs, const gpvi::ExportEntry& entry) {
  if (entry.kind == gpvi::ExportKind::InstallPath) return std::string(kInstallPath);
  const Program& program = ProgramFor(programs, entry.targetFile);
  std::string text;
  switch (entry.kind) {
    case gpvi::ExportKind::StringField:
      text = Item(program, entry.versionKey);
      break;
    case gpvi::ExportKind::Numeric:
      text = std::to_string(program.versionMs >> 16U) + "." +
             std::to_string(program.versionMs & 0xFFFFU) + "." +
             std::to_string(program.versionLs >> 16U) + "." +
             std::to_string(program.versionLs & 0xFFFFU);
      break;
    case gpvi::ExportKind::AboutVersion:
      text = Item(program, "ProductVersion") + Item(program, "FileVersion");
      break;
    default:
      break;
  }
  return text.empty() ? std::string(kInfoText) : text;
}

// Windows-1252 bytes of UTF-8 text; a character the code page lacks stops
// the generator, as the DLL would answer '?' for it.
std::string ToWindows1252(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = gpvi::Utf8SequenceLength(text, at);
    char32_t code = static_cast<std::uint8_t>(text[at]);
    if (length > 1) {
      code &= 0x7FU >> length;
      for (std::size_t i = 1; i < length; ++i) {
        code = (code << 6U) | (static_cast<std::uint8_t>(text[at + i]) & 0x3FU);
      }
    }
    bool found = false;
    for (unsigned byte = 0; byte < 256 && !found; ++byte) {
      if (gpvi::Windows1252CodePoint(static_cast<std::uint8_t>(byte)) == code) {
        out += static_cast<char>(byte);
        found = true;
      }
    }
    if (length == 0 || !found) {
      std::fprintf(stderr, "not in Windows-1252: %.*s\n", static_cast<int>(text.size()),
                   text.data());
      std::exit(2);
    }
    at += length;
  }
  return out;
}

std::string Hex(std::string_view text) {
  std::string out;
  for (const char c : text) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x",
                  static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    out += digits;
  }
  return out.empty() ? "-" : out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: installer_payload DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir / "programs");
  const std::vector<Program> programs = Programs();
  for (const Program& program : programs) {
    VersionResource resource;
    resource.fixed->fileVersionMS = resource.fixed->productVersionMS = program.versionMs;
    resource.fixed->fileVersionLS = resource.fixed->productVersionLS = program.versionLs;
    resource.translations = program.translations;
    for (const auto& [name, strings] : program.tables) {
      StringTable table;
      table.name = name;
      for (const auto& [key, value] : strings) {
        table.strings.push_back({key, value, {}, {}, false, false, false});
      }
      resource.stringTables.push_back(std::move(table));
    }
    gpvi::test::WriteBytes(dir / "programs" / program.file,
                           gpvi::test::BuildPeWithVersion(resource, program.format));
  }

  std::ofstream texts(dir / "texts.nsh", std::ios::binary);
  texts << "\xEF\xBB\xBF!define FOLDER \"" << kFolder << "\"\r\n!define INFO_TEXT \"" << kInfoText
        << "\"\r\n";

  std::ofstream expected(dir / "expected.tsv", std::ios::binary);
  for (const gpvi::ExportEntry& entry : gpvi::kExportCatalogue) {
    if (entry.kind == gpvi::ExportKind::Paste) continue;
    const std::string answer = Answer(programs, entry);
    expected << entry.name << '\t' << Hex(answer) << '\t' << Hex(ToWindows1252(answer)) << '\n';
  }
  return texts && expected ? 0 : 1;
}
