// SPDX-License-Identifier: MIT
// The export catalogue: every export's name, ordinal, target file, kind,
// version key and the release that first had it, written once. The exports,
// PasteFunc's list of query names, the module definition, the Linux version
// script, the Debian symbols file, panoinfo and the tests are all made from
// it; adding an export is a row here, its declaration in GetPanoVersionInfo.h
// and the lists catalogue_tool writes (GetPanoVersionInfo.def,
// GetPanoVersionInfo.map, cmake/debian/symbols), which a test holds to it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// X(ordinal, name, target file, kind, version key, since). The target file
// is appended to the install directory exactly as it stands, leading
// backslash included. "since" is the release that first exported the name:
// a distribution's symbols file asks for at least that version of the
// library when a program uses it.
#define GPVI_EXPORT_CATALOGUE(X)                                                            \
  X(1, PasteFunc, "", Paste, "", "1.0.0")                                                   \
  X(2, TQGetPanoInstallPath, "", InstallPath, "", "1.0.0")                                  \
  X(3, TQGetPanoComments, "\\Pano.exe", StringField, "Comments", "1.0.0")                   \
  X(4, TQGetPanoCompanyName, "\\Pano.exe", StringField, "CompanyName", "1.0.0")             \
  X(5, TQGetPanoFileDescription, "\\Pano.exe", StringField, "FileDescription", "1.0.0")     \
  X(6, TQGetPanoFileVersion1, "\\Pano.exe", StringField, "FileVersion", "1.0.0")            \
  X(7, TQGetPanoFileVersion2, "\\Pano.exe", Numeric, "", "1.0.0")                           \
  X(8, TQGetPanoInternalName, "\\Pano.exe", StringField, "InternalName", "1.0.0")           \
  X(9, TQGetPanoLegalCopyRight, "\\Pano.exe", StringField, "LegalCopyright", "1.0.0")       \
  X(10, TQGetPanoLegalTradeMarks, "\\Pano.exe", StringField, "LegalTrademarks", "1.0.0")    \
  X(11, TQGetPanoOriginalFileName, "\\Pano.exe", StringField, "OriginalFilename", "1.0.0")  \
  X(12, TQGetPanoPrivateBuild, "\\Pano.exe", StringField, "PrivateBuild", "1.0.0")          \
  X(13, TQGetPanoProductName, "\\Pano.exe", StringField, "ProductName", "1.0.0")            \
  X(14, TQGetPanoProductVersion, "\\Pano.exe", StringField, "ProductVersion", "1.0.0")      \
  X(15, TQGetPanoSpecialBuild, "\\Pano.exe", StringField, "SpecialBuild", "1.0.0")          \
  X(16, TQGetQVFileDescription, "\\quorvel.exe", StringField, "FileDescription", "1.0.0")   \
  X(17, TQGetQVFileVersion1, "\\quorvel.exe", StringField, "FileVersion", "1.0.0")          \
  X(18, TQGetQVFileVersion2, "\\quorvel.exe", Numeric, "", "1.0.0")                         \
  /* The one capitalised form; Windows file names ignore case. */                           \
  X(19, TQGetQVOriginalFileName, "\\Quorvel.exe", StringField, "OriginalFilename", "1.0.0") \
  X(20, TQGetForgeFileDescription, "\\fg.exe", StringField, "FileDescription", "1.0.0")     \
  X(21, TQGetForgeFileVersion1, "\\fg.exe", StringField, "FileVersion", "1.0.0")            \
  X(22, TQGetForgeFileVersion2, "\\fg.exe", Numeric, "", "1.0.0")                           \
  X(23, TQGetForgeOriginalFileName, "\\fg.exe", StringField, "OriginalFilename", "1.0.0")   \
  X(24, TQGetQVK3AboutVersion, "\\quorvel.exe", AboutVersion, "", "1.0.0")                  \
  X(25, TQGetForgeK3AboutVersion, "\\fg.exe", AboutVersion, "", "1.0.0")

namespace gpvi {

enum class ExportKind { Paste, InstallPath, StringField, Numeric, AboutVersion };

struct ExportEntry {
  int ordinal;
  std::string_view name;
  std::string_view targetFile;  // appended to the install directory
  ExportKind kind;
  std::string_view versionKey;  // string-field kind only
  std::string_view since;       // the release that first exported it
};

inline constexpr std::array kExportCatalogue = {
#define GPVI_CATALOGUE_ENTRY(ordinal, name, target, kind, key, since) \
  ExportEntry{ordinal, #name, target, ExportKind::kind, key, since},
    GPVI_EXPORT_CATALOGUE(GPVI_CATALOGUE_ENTRY)
#undef GPVI_CATALOGUE_ENTRY
};

inline constexpr std::size_t kExportCount = kExportCatalogue.size();
// A tripwire: a row added or lost shows here first, and the header, the
// module definition and the README's counts need the same change.
static_assert(kExportCount == 25);

// Ordinals run from 1 in table order.
constexpr bool OrdinalsFollowTableOrder() {
  for (std::size_t i = 0; i < kExportCatalogue.size(); ++i) {
    if (kExportCatalogue[i].ordinal != static_cast<int>(i) + 1) return false;
  }
  return true;
}
static_assert(OrdinalsFollowTableOrder());
static_assert(kExportCatalogue[0].kind == ExportKind::Paste);

// The queries: every export but PasteFunc, in ordinal order. What a host may
// ask PasteFunc for.
inline constexpr std::size_t kQueryCount = kExportCount - 1;
inline constexpr std::array<const char*, kQueryCount> kQueryNames = [] {
  std::array<const char*, kQueryCount> names{};
  for (std::size_t i = 0; i < kQueryCount; ++i) {
    // Catalogue names are literals, so data() is terminated.
    names[i] = kExportCatalogue[i + 1].name.data();
  }
  return names;
}();

// The fixed answers. The version data of the target file could not be
// loaded, for any reason:
inline constexpr char kNoWinIniEntry[] = "No Win.ini entry found";
// The item was empty and Win.ini gives no fallback:
inline constexpr char kEmptyText[] = "";

}  // namespace gpvi
