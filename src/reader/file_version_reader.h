// SPDX-License-Identifier: MIT
// Reads the version resource of one program file through the Windows module
// and version functions, and answers the fixed version record and the
// version strings of the file's first translation.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/text/bounded_text.h"
#include "platform/win32.h"

namespace gpvi {

// Bytes a value buffer holds, terminator included, counted as Windows
// counts them; the buffer for one is AnsiRoom(kValueCapacity) bytes.
inline constexpr std::size_t kValueCapacity = 260;

// Users read the fixed record's fields straight from the reader, and only
// after Load returned true.
class FileVersionReader : public VS_FIXEDFILEINFO {
 public:
  static constexpr DWORD kSignature = 0xFEEF04BD;
  static constexpr WORD kDefaultCodePage = 1252;
  // Without a usable translation table the string path names 040904e4,
  // U.S. English in the Western code page, the table resource compilers
  // write by default; the language never holds an indeterminate value.
  static constexpr WORD kDefaultLanguage = 0x0409;

  // Only versionData is set; the record and the translation wait for Load.
  FileVersionReader() noexcept {}  // NOLINT(modernize-use-equals-default): keeps the record uninitialised
  virtual ~FileVersionReader();

  FileVersionReader(const FileVersionReader&) = delete;
  FileVersionReader& operator=(const FileVersionReader&) = delete;
  FileVersionReader(FileVersionReader&&) = delete;
  FileVersionReader& operator=(FileVersionReader&&) = delete;

  // Reads the version data of the file that `moduleName` denotes (null: the
  // host's executable). True when they were read and the fixed record is
  // valid. Called once, right after creation.
  bool Load(const char* moduleName) noexcept;

  // Copies the value of `versionKey` in the first translation's string table
  // into `destination`, cut to fit; leaves it untouched when there is none.
  void QueryString(const char* versionKey, std::span<char> destination) const noexcept;

  // The file's version data, in a block of the size the platform asked for.
  std::unique_ptr<BYTE[]> versionData;
  // One translation entry: the language, then the code page.
  WORD language;
  WORD codePage;

 private:
  [[nodiscard]] VS_FIXEDFILEINFO& FixedRecord() { return *this; }
};

}  // namespace gpvi
