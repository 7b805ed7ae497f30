// SPDX-License-Identifier: MIT
// Writes what the installer test packs and what it expects back, for a user
// of one locale:
//   installer_payload DIR [LOCALE]
// LOCALE is C (the default, a German vendor's texts), ru_RU or ja_JP: the
// install folder, the PNInfoString text and the programs' version texts are
// written in that locale's script, each in its ANSI code page (1252, 1251,
// 932), as a vendor localising its installer would write them.
// DIR/programs/Pano.exe, quorvel.exe, fg.exe: the three programs; Pano.exe
//   holds a localised and an English string table (the translation names
//   the localised one first) and a Comments text longer than the 259 bytes
//   an item is cut to; fg.exe is a 64-bit image;
// DIR/texts.nsh: the install folder and the PNInfoString text, as the
//   installer script includes them (UTF-8 behind a byte-order mark, which
//   makensis reads so);
// DIR/expected.tsv: per query, its name, the whole answer as hex of its
//   UTF-8 form, and the bytes of the code page it is cut to (130 for a
//   Win.ini text, 259 for a version item): tests/installer/check_answers.py
//   cuts and encodes it as Windows does.
// The answers follow from the resources written here, not from the
// library's code: the item of the table the first translation names, the
// PNInfoString text where that item is empty or missing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "queries/export_catalogue.h"
#include "support/pe_writer.h"

namespace {

using gpvi::test::PeFormat;
using gpvi::test::StringTable;
using gpvi::test::VersionResource;

std::string Repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// What one locale's installer and programs hold. The folder goes below a
// 32-bit installer's $PROGRAMFILES32 in a 64-bit prefix.
struct LocaleTexts {
  std::string_view locale;
  std::string_view table;  // the localised string table: language, code page
  std::uint32_t translation;
  std::string_view folder;
  std::string_view info;
  std::string comments;  // longer than an item's 259 bytes in the code page
  std::string_view company;
  std::string_view description;
  std::string_view copyright;
  std::string_view trademarks;
  std::string_view productName;
  std::string_view viewerDescription;
  std::string_view forgeDescription;
};

const std::vector<LocaleTexts>& AllTexts() {
  static const std::vector<LocaleTexts> texts = {
      {"C", "040704B0", 0x04B00407, "Quorvel Systems\\Gr\xC3\xB6\xC3\x9F" "e",
       "Lizenz: M\xC3\xBCller GmbH \xE2\x80\x94 Z\xC3\xBCrich, \xE2\x80\x9EPano\xE2\x80\x9C 8.1",
       // 28 characters, 28 bytes in Windows-1252, 10 times over.
       Repeated("F\xC3\xBCr Gr\xC3\xB6\xC3\x9F" "e und Ma\xC3\x9F \xE2\x80\x94 "
                "\xE2\x80\x9EPano\xE2\x80\x9C. ",
                10),
       "Quorvel Systems GmbH", "Pano Bildbearbeitung f\xC3\xBCr Fotografen",
       "\xC2\xA9 2019\xE2\x80\x93" "2026 Quorvel Systems GmbH",
       "Pano\xC2\xAE ist eine Marke der Quorvel Systems GmbH", "Pano Gr\xC3\xB6\xC3\x9F" "e",
       "QV Viewer \xE2\x80\x93 Schnellansicht f\xC3\xBCr Entw\xC3\xBCrfe",
       "Forge \xE2\x80\x94 Bauserver (64 Bit)"},
      // Кворвел Системс\Размер; «», —, № and © are in Windows-1251 too.
      {"ru_RU", "041904B0", 0x04B00419,
       "\xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB \xD0\xA1\xD0\xB8\xD1\x81\xD1\x82"
       "\xD0\xB5\xD0\xBC\xD1\x81\\\xD0\xA0\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB5\xD1\x80",
       // Лицензия: ООО «Кворвел» — Москва, № 8.1
       "\xD0\x9B\xD0\xB8\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB7\xD0\xB8\xD1\x8F: \xD0\x9E\xD0\x9E\xD0\x9E "
       "\xC2\xAB\xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB\xC2\xBB \xE2\x80\x94 "
       "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0, \xE2\x84\x96 8.1",
       // "Для размера и меры — «Пано». ": 29 characters, 29 bytes in 1251.
       Repeated("\xD0\x94\xD0\xBB\xD1\x8F \xD1\x80\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB5\xD1\x80\xD0\xB0"
                " \xD0\xB8 "
                "\xD0\xBC\xD0\xB5\xD1\x80\xD1\x8B \xE2\x80\x94 \xC2\xAB\xD0\x9F\xD0\xB0\xD0\xBD"
                "\xD0\xBE\xC2\xBB. ",
                10),
       // ООО Кворвел Системс
       "\xD0\x9E\xD0\x9E\xD0\x9E \xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB "
       "\xD0\xA1\xD0\xB8\xD1\x81\xD1\x82\xD0\xB5\xD0\xBC\xD1\x81",
       // Пано: редактор снимков для фотографов
       "\xD0\x9F\xD0\xB0\xD0\xBD\xD0\xBE: \xD1\x80\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE"
       "\xD1\x80 "
       "\xD1\x81\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xBA\xD0\xBE\xD0\xB2 \xD0\xB4\xD0\xBB\xD1\x8F "
       "\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD1\x84\xD0\xBE\xD0\xB2",
       // © 2019–2026 ООО Кворвел
       "\xC2\xA9 2019\xE2\x80\x93" "2026 \xD0\x9E\xD0\x9E\xD0\x9E \xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80"
                                   "\xD0\xB2"
       "\xD0\xB5\xD0\xBB",
       // Пано® — товарный знак
       "\xD0\x9F\xD0\xB0\xD0\xBD\xD0\xBE\xC2\xAE \xE2\x80\x94 \xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1"
       "\x80"
       "\xD0\xBD\xD1\x8B\xD0\xB9 \xD0\xB7\xD0\xBD\xD0\xB0\xD0\xBA",
       // Пано Размер
       "\xD0\x9F\xD0\xB0\xD0\xBD\xD0\xBE \xD0\xA0\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB5\xD1\x80",
       // QV Просмотр – черновики
       "QV \xD0\x9F\xD1\x80\xD0\xBE\xD1\x81\xD0\xBC\xD0\xBE\xD1\x82\xD1\x80 \xE2\x80\x93 "
       "\xD1\x87\xD0\xB5\xD1\x80\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB8\xD0\xBA\xD0\xB8",
       // Кузница — сервер сборки (64 бит)
       "\xD0\x9A\xD1\x83\xD0\xB7\xD0\xBD\xD0\xB8\xD1\x86\xD0\xB0 \xE2\x80\x94 \xD1\x81\xD0\xB5\xD1"
       "\x80"
       "\xD0\xB2\xD0\xB5\xD1\x80 \xD1\x81\xD0\xB1\xD0\xBE\xD1\x80\xD0\xBA\xD0\xB8 (64 \xD0\xB1\xD0"
       "\xB8"
       "\xD1\x82)"},
      // クオーヴェル\ソフト表示: ソ (83 5C) and 表 (95 5C) end in the byte of
      // a backslash in Windows-932, as does ― (81 5C).
      {"ja_JP", "041104B0", 0x04B00411,
       "\xE3\x82\xAF\xE3\x82\xAA\xE3\x83\xBC\xE3\x83\xB4\xE3\x82\xA7\xE3\x83\xAB\\\xE3\x82\xBD"
       "\xE3\x83\x95\xE3\x83\x88\xE8\xA1\xA8\xE7\xA4\xBA",
       // ライセンス：株式会社クオーヴェル ― 東京「パノ」8.1
       "\xE3\x83\xA9\xE3\x82\xA4\xE3\x82\xBB\xE3\x83\xB3\xE3\x82\xB9\xEF\xBC\x9A\xE6\xA0\xAA\xE5"
       "\xBC"
       "\x8F\xE4\xBC\x9A\xE7\xA4\xBE\xE3\x82\xAF\xE3\x82\xAA\xE3\x83\xBC\xE3\x83\xB4\xE3\x82\xA7"
       "\xE3"
       "\x83\xAB \xE2\x80\x95 \xE6\x9D\xB1\xE4\xBA\xAC\xE3\x80\x8C\xE3\x83\x91\xE3\x83\x8E\xE3\x80"
       "\x8D"
       "8.1",
       // "PN" and 150 double-byte characters: the 259th byte is a lead byte.
       "PN" + Repeated("\xE3\x83\x91\xE3\x83\x8E\xE8\xA1\xA8\xE7\xA4\xBA\xE3\x82\xBD", 30),
       // 株式会社クオーヴェル
       "\xE6\xA0\xAA\xE5\xBC\x8F\xE4\xBC\x9A\xE7\xA4\xBE\xE3\x82\xAF\xE3\x82\xAA\xE3\x83\xBC\xE3"
       "\x83"
       "\xB4\xE3\x82\xA7\xE3\x83\xAB",
       // パノ 写真家のための画像編集
       "\xE3\x83\x91\xE3\x83\x8E \xE5\x86\x99\xE7\x9C\x9F\xE5\xAE\xB6\xE3\x81\xAE\xE3\x81\x9F\xE3"
       "\x82"
       "\x81\xE3\x81\xAE\xE7\x94\xBB\xE5\x83\x8F\xE7\xB7\xA8\xE9\x9B\x86",
       // (C) 2019-2026 株式会社クオーヴェル
       "(C) 2019-2026 \xE6\xA0\xAA\xE5\xBC\x8F\xE4\xBC\x9A\xE7\xA4\xBE\xE3\x82\xAF\xE3\x82\xAA\xE3"
       "\x83"
       "\xBC\xE3\x83\xB4\xE3\x82\xA7\xE3\x83\xAB",
       // パノは登録商標です
       "\xE3\x83\x91\xE3\x83\x8E\xE3\x81\xAF\xE7\x99\xBB\xE9\x8C\xB2\xE5\x95\x86\xE6\xA8\x99\xE3"
       "\x81"
       "\xA7\xE3\x81\x99",
       // パノ 表示
       "\xE3\x83\x91\xE3\x83\x8E \xE8\xA1\xA8\xE7\xA4\xBA",
       // QV ビューア ― 下書きの高速表示
       "QV \xE3\x83\x93\xE3\x83\xA5\xE3\x83\xBC\xE3\x82\xA2 \xE2\x80\x95 \xE4\xB8\x8B\xE6\x9B\xB8"
       "\xE3"
       "\x81\x8D\xE3\x81\xAE\xE9\xAB\x98\xE9\x80\x9F\xE8\xA1\xA8\xE7\xA4\xBA",
       // フォージ ― ビルドサーバー（64ビット）
       "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xBC\xE3\x82\xB8 \xE2\x80\x95 \xE3\x83\x93\xE3\x83\xAB\xE3"
       "\x83"
       "\x89\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\x90\xE3\x83\xBC\xEF\xBC\x88" "64\xE3\x83\x93\xE3\x83"
                                                                          "\x83\xE3"
       "\x83\x88\xEF\xBC\x89"},
  };
  return texts;
}

const LocaleTexts* TextsFor(std::string_view locale) {
  for (const LocaleTexts& texts : AllTexts()) {
    if (texts.locale == locale) return &texts;
  }
  return nullptr;
}

using Strings = std::vector<std::pair<std::string, std::string>>;

struct Program {
  std::string file;  // as the catalogue names it, without the backslash
  PeFormat format;
  std::uint32_t versionMs;
  std::uint32_t versionLs;
  std::vector<std::uint32_t> translations;  // language | code page << 16
  std::vector<std::pair<std::string, Strings>> tables;
};

std::vector<Program> Programs(const LocaleTexts& texts) {
  const auto text = [](std::string_view view) { return std::string(view); };
  return {
      {"Pano.exe",
       PeFormat::Pe32,
       0x00080001,
       0x00000971,
       {texts.translation, 0x04B00409},
       {{text(texts.table),
         {{"Comments", texts.comments},
          {"CompanyName", text(texts.company)},
          {"FileDescription", text(texts.description)},
          {"FileVersion", "8.1.0.2417"},
          {"InternalName", "Pano"},
          {"LegalCopyright", text(texts.copyright)},
          {"LegalTrademarks", text(texts.trademarks)},
          {"OriginalFilename", "Pano.exe"},
          {"PrivateBuild", ""},  // empty: the PNInfoString text
          {"ProductName", text(texts.productName)},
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
         {{"FileDescription", text(texts.viewerDescription)},
          {"FileVersion", "5.2.1.88"},
          {"OriginalFilename", "Quorvel.exe"},
          {"ProductVersion", "5.2 Pro"}}}}},
      {"fg.exe",
       PeFormat::Pe32Plus,
       0x00030000,
       0x00070001,
       {0x04B00409},
       {{"040904B0",
         {{"FileDescription", text(texts.forgeDescription)},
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

std::string InstallPath(const LocaleTexts& texts) {
  return "C:\\Program Files (x86)\\" + std::string(texts.folder);
}

std::string Answer(const LocaleTexts& texts, const std::vector<Program>& programs,
                   const gpvi::ExportEntry& entry) {
  if (entry.kind == gpvi::ExportKind::InstallPath) return InstallPath(texts);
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
  return text.empty() ? std::string(texts.info) : text;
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
  const LocaleTexts* texts = argc == 2 ? TextsFor("C") : argc == 3 ? TextsFor(argv[2]) : nullptr;
  if (texts == nullptr) {
    std::fprintf(stderr, "usage: installer_payload DIR [C|ru_RU|ja_JP]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir / "programs");
  const std::vector<Program> programs = Programs(*texts);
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

  std::ofstream nsis(dir / "texts.nsh", std::ios::binary);
  nsis << "\xEF\xBB\xBF!define FOLDER \"" << texts->folder << "\"\r\n!define INFO_TEXT \""
       << texts->info << "\"\r\n";

  std::ofstream expected(dir / "expected.tsv", std::ios::binary);
  for (const gpvi::ExportEntry& entry : gpvi::kExportCatalogue) {
    if (entry.kind == gpvi::ExportKind::Paste) continue;
    const std::string answer = Answer(*texts, programs, entry);
    // The install path and the fallback are Win.ini texts, read into 131
    // bytes; everything else is a version item's 260.
    const bool fromWinIni = entry.kind == gpvi::ExportKind::InstallPath || answer == texts->info;
    expected << entry.name << '\t' << Hex(answer) << '\t' << (fromWinIni ? 130 : 259) << '\n';
  }
  return nsis && expected ? 0 : 1;
}
