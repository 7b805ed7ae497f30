// The export catalogue: every export's name, ordinal, target file, kind and
// version key, written once. The exports, the query names list, the module
// definition check, the Linux symbol list and the tests are all made from it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "settings/target_files.h"

// X(ordinal, name, target file, kind, version key)
#define GPVI_EXPORT_CATALOGUE(X)                                                        \
  X(1, PasteFunc, "", Paste, "")                                                        \
  X(2, TQGetPanoInstallPath, "", InstallPath, "")                                       \
  X(3, TQGetPanoComments, kPanoFile, StringField, "Comments")                        \
  X(4, TQGetPanoCompanyName, kPanoFile, StringField, "CompanyName")                  \
  X(5, TQGetPanoFileDescription, kPanoFile, StringField, "FileDescription")          \
  X(6, TQGetPanoFileVersion1, kPanoFile, StringField, "FileVersion")                 \
  X(7, TQGetPanoFileVersion2, kPanoFile, Numeric, "")                                \
  X(8, TQGetPanoInternalName, kPanoFile, StringField, "InternalName")                \
  X(9, TQGetPanoLegalCopyRight, kPanoFile, StringField, "LegalCopyright")            \
  X(10, TQGetPanoLegalTradeMarks, kPanoFile, StringField, "LegalTrademarks")         \
  X(11, TQGetPanoOriginalFileName, kPanoFile, StringField, "OriginalFilename")       \
  X(12, TQGetPanoPrivateBuild, kPanoFile, StringField, "PrivateBuild")               \
  X(13, TQGetPanoProductName, kPanoFile, StringField, "ProductName")                 \
  X(14, TQGetPanoProductVersion, kPanoFile, StringField, "ProductVersion")           \
  X(15, TQGetPanoSpecialBuild, kPanoFile, StringField, "SpecialBuild")               \
  X(16, TQGetQVFileDescription, kQuorvelFile, StringField, "FileDescription")        \
  X(17, TQGetQVFileVersion1, kQuorvelFile, StringField, "FileVersion")               \
  X(18, TQGetQVFileVersion2, kQuorvelFile, Numeric, "")                              \
  X(19, TQGetQVOriginalFileName, kQuorvelCapitalFile, StringField, "OriginalFilename")      \
  X(20, TQGetForgeFileDescription, kForgeFile, StringField, "FileDescription")          \
  X(21, TQGetForgeFileVersion1, kForgeFile, StringField, "FileVersion")                 \
  X(22, TQGetForgeFileVersion2, kForgeFile, Numeric, "")                                \
  X(23, TQGetForgeOriginalFileName, kForgeFile, StringField, "OriginalFilename")        \
  X(24, TQGetQVK3AboutVersion, kQuorvelFile, AboutVersion, "")                       \
  X(25, TQGetForgeK3AboutVersion, kForgeFile, AboutVersion, "")

namespace gpvi {

enum class ExportKind { Paste, InstallPath, StringField, Numeric, AboutVersion };

struct ExportEntry {
  int ordinal;
  std::string_view name;
  std::string_view targetFile;  // appended to the install directory
  ExportKind kind;
  std::string_view versionKey;  // string-field kind only
};

inline constexpr std::array kExportCatalogue = {
#define GPVI_CATALOGUE_ENTRY(ordinal, name, target, kind, key) \
  ExportEntry{ordinal, #name, std::string_view(target), ExportKind::kind, key},
    GPVI_EXPORT_CATALOGUE(GPVI_CATALOGUE_ENTRY)
#undef GPVI_CATALOGUE_ENTRY
};

inline constexpr std::size_t kExportCount = kExportCatalogue.size();
static_assert(kExportCount == 25);

// Ordinals run from 1 in table order.
constexpr bool OrdinalsFollowTableOrder() {
  for (std::size_t i = 0; i < kExportCatalogue.size(); ++i) {
    if (kExportCatalogue[i].ordinal != static_cast<int>(i) + 1) return false;
  }
  return true;
}
static_assert(OrdinalsFollowTableOrder());

}  // namespace gpvi
