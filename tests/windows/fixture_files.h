// SPDX-License-Identifier: MIT
// Writes the fixtures of a Windows test run through the Windows file
// functions: install folders under C:\gpvi, program files, and Win.ini.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/pe_writer.h"

namespace gpvi::wintest {

// Creates the folder and every missing parent (UTF-8, '\'-separated).
bool MakeFolders(const std::string& folder);

// Writes the file whole, creating its folder first; replaces what was there.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Deletes a folder tree; a missing one is no failure.
void RemoveTree(const std::string& folder);

bool FileExists(const std::string& path);

// A program image whose only version string is CompanyName `company`, so an
// answer tells which file was read.
test::Bytes VersionPe(const std::string& company);

// `plain` in the LZ format of COMPRESS.EXE ("SZDD"), every byte stored as a
// literal: a flag byte of eight 1 bits before each eight bytes.
test::Bytes Szdd(const test::Bytes& plain);

// A 16-bit program's header: MZ, then "NE" where a PE has "PE\0\0".
test::Bytes NeStub();

// The system's Win.ini, which GetProfileStringA reads.
class WinIni {
 public:
  WinIni();

  // Replaces Win.ini's bytes. Wine keeps Win.ini cached while its write time
  // is unchanged, so each write moves the time on by a minute, past any time
  // the file had: every query after a write sees the new text.
  bool Write(const std::string& bytes);

  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::uint64_t nextWriteTime_ = 0;  // FILETIME units
};

}  // namespace gpvi::wintest
