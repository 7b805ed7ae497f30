// SPDX-License-Identifier: MIT
#include "reader/file_version_reader.h"

#include <cstring>
#include <new>

#include "platform/module_file.h"
#include "platform/version_path.h"

namespace gpvi {

FileVersionReader::~FileVersionReader() = default;

bool FileVersionReader::Load(const char* moduleName) noexcept {
  language = kDefaultLanguage;
  codePage = kDefaultCodePage;
  FixedRecord() = VS_FIXEDFILEINFO{};

  // FindModuleFile writes a terminated name when it succeeds: at most a
  // path Windows fits in MAX_PATH bytes, as long as its UTF-8 is on Linux.
  char filePath[AnsiRoom(MAX_PATH)];
  if (!FindModuleFile(moduleName, filePath)) return false;

  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeA(filePath, &unused);
  if (size == 0) return false;

  // The block belongs to the reader from here on, even when filling it fails.
  versionData.reset(new (std::nothrow) BYTE[size]);
  if (!versionData) return false;
  if (GetFileVersionInfoA(filePath, 0, size, versionData.get()) == FALSE) return false;

  LPVOID root = nullptr;
  UINT rootLength = 0;
  if (VerQueryValueA(versionData.get(), "\\", &root, &rootLength) == FALSE || root == nullptr) {
    return false;
  }
  // A root value shorter than the record would be copied from past its end.
  if (rootLength < sizeof(VS_FIXEDFILEINFO)) return false;
  std::memcpy(&FixedRecord(), root, sizeof(VS_FIXEDFILEINFO));

  LPVOID translations = nullptr;
  UINT translationsLength = 0;
  if (VerQueryValueA(versionData.get(), "\\VarFileInfo\\Translation", &translations,
                     &translationsLength) != FALSE &&
      translations != nullptr && translationsLength >= 4) {
    // The first entry: its first 16 bits the language, the next the code page.
    const auto* entry = static_cast<const BYTE*>(translations);
    std::memcpy(&language, entry, sizeof language);
    std::memcpy(&codePage, entry + sizeof language, sizeof codePage);
  }

  return dwSignature == kSignature;
}

void FileVersionReader::QueryString(const char* versionKey,
                                    std::span<char> destination) const noexcept {
  if (!versionData) return;

  char stringPath[MAX_PATH];
  if (!FormatStringPath(language, codePage, {versionKey, strnlen(versionKey, sizeof stringPath)},
                        stringPath)) {
    return;
  }

  LPVOID value = nullptr;
  UINT valueLength = 0;
  if (VerQueryValueA(versionData.get(), stringPath, &value, &valueLength) == FALSE ||
      value == nullptr) {
    return;
  }
  CopyFitting(destination, static_cast<const char*>(value));
}

}  // namespace gpvi
