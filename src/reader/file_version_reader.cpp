#include "reader/file_version_reader.h"

#include <cstring>
#include <new>

#include "platform/text/bounded_text.h"
#include "platform/module_file.h"

namespace gpvi {

FileVersionReader::~FileVersionReader() = default;

bool FileVersionReader::Load(const char* moduleName) noexcept {
  language = kDefaultLanguage;
  codePage = kDefaultCodePage;
  FixedRecord() = VS_FIXEDFILEINFO{};

  char filePath[MAX_PATH];  // FindModuleFile writes a terminated name when it succeeds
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

  // "\StringFileInfo\llllcccc\key": the table of the translation, in
  // lower-case hex as Windows' own callers write it.
  static constexpr char kTables[] = "\\StringFileInfo\\";
  static constexpr char kHex[] = "0123456789abcdef";
  constexpr std::size_t kPrefix = sizeof kTables - 1;
  constexpr std::size_t kTable = 8;
  char stringPath[MAX_PATH];
  const std::size_t keyLength = strnlen(versionKey, sizeof stringPath);
  // A key too long for the path would be cut into the name of another key.
  if (keyLength >= sizeof stringPath - kPrefix - kTable - 1) return;
  std::memcpy(stringPath, kTables, kPrefix);
  const unsigned table = (unsigned{language} << 16U) | codePage;
  for (std::size_t i = 0; i < kTable; ++i) {
    stringPath[kPrefix + i] = kHex[(table >> (4 * (kTable - 1 - i))) & 0xFU];
  }
  stringPath[kPrefix + kTable] = '\\';
  std::memcpy(stringPath + kPrefix + kTable + 1, versionKey, keyLength + 1);

  LPVOID value = nullptr;
  UINT valueLength = 0;
  if (VerQueryValueA(versionData.get(), stringPath, &value, &valueLength) == FALSE ||
      value == nullptr) {
    return;
  }
  CopyFitting(destination, static_cast<const char*>(value));
}

}  // namespace gpvi
