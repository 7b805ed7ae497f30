// SPDX-License-Identifier: MIT
#include "own_version_checks.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <vector>

#include "fixture_files.h"
#include "support/scenarios.h"

namespace gpvi::wintest {
namespace {

// The project version, as CMake's project(... VERSION) gives it.
constexpr char kProjectVersion[] = GPVI_PROJECT_VERSION;
// Words missing from the macro's list become 0.
constexpr std::array<WORD, 4> kVersionWords = {GPVI_PROJECT_VERSION_WORDS};
constexpr char kInstallFolder[] = "C:\\gpvi\\own-version";

constexpr DWORD kFileVersionMS = (static_cast<DWORD>(kVersionWords[0]) << 16U) | kVersionWords[1];
constexpr DWORD kFileVersionLS = (static_cast<DWORD>(kVersionWords[2]) << 16U) | kVersionWords[3];

std::string NumericVersion() {
  std::string text;
  for (const WORD word : kVersionWords) {
    if (!text.empty()) text += '.';
    text += std::to_string(word);
  }
  return text;
}

struct StringValue {
  const char* key;
  std::string value;  // empty: any text that isn't empty
};

// Windows' own functions, asked directly, as the file's properties show it.
void CheckWithSystemFunctions(const std::string& dllPath, TestReport& report) {
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeA(dllPath.c_str(), &unused);
  std::vector<BYTE> block(size);
  // The size test comes first, so an empty block is never handed to the system.
  if (!report.Check(size != 0 && GetFileVersionInfoA(dllPath.c_str(), 0, size, block.data()),
                    "the DLL has no version resource that Windows reads")) {
    return;
  }
  LPVOID value = nullptr;
  UINT length = 0;
  VS_FIXEDFILEINFO fixed{};
  if (report.Check(VerQueryValueA(block.data(), "\\", &value, &length) != FALSE &&
                       length >= sizeof fixed,
                   "the DLL's version resource has no fixed record")) {
    // `value` points into `block`, so the record is copied out rather than read through a cast
    // pointer, and `block` must outlive each use of `value`.
    std::memcpy(&fixed, value, sizeof fixed);
    report.Check(fixed.dwSignature == 0xFEEF04BD, "the fixed record's signature is wrong");
    report.Check(fixed.dwFileVersionMS == kFileVersionMS && fixed.dwFileVersionLS == kFileVersionLS,
                 "the fixed record's file version is not the project's");
    report.Check(
        fixed.dwProductVersionMS == kFileVersionMS && fixed.dwProductVersionLS == kFileVersionLS,
        "the fixed record's product version is not the project's");
    report.Check(fixed.dwFileType == VFT_DLL, "the fixed record does not say DLL");
  }
  DWORD translation = 0;
  // One language and code page pair takes exactly four bytes; a longer entry would mean several
  // translations and fails here.
  if (report.Check(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) !=
                           FALSE &&
                       length == sizeof translation,
                   "the DLL's version resource has not one translation entry")) {
    std::memcpy(&translation, value, sizeof translation);
    // The language is the low word and the code page the high one, so the DWORD reads in the
    // reverse order of the "040904b0" in the string paths below.
    report.Check(translation == 0x04B00409, "the translation entry is not 0409/04B0");
  }
  const std::array<StringValue, 7> strings = {{
      {"FileVersion", kProjectVersion},
      {"ProductVersion", kProjectVersion},
      {"OriginalFilename", "GetPanoVersionInfo.dll"},
      {"InternalName", "GetPanoVersionInfo"},
      {"ProductName", "GetPanoVersionInfo"},
      {"FileDescription", ""},
      {"LegalCopyright", ""},
  }};
  for (const StringValue& string : strings) {
    const std::string path = std::string("\\StringFileInfo\\040904b0\\") + string.key;
    const bool found = VerQueryValueA(block.data(), path.c_str(), &value, &length) != FALSE &&
                       value != nullptr;
    // A missing string becomes visible text, so the comparison fails with a readable report
    // instead of reading through a null pointer.
    const std::string text = found ? static_cast<const char*>(value) : "(missing)";
    if (string.value.empty()) {
      report.Check(found && !text.empty(), std::string("the DLL's ") + string.key + " is empty");
    } else {
      report.CheckText(text, string.value, std::string("the DLL's ") + string.key);
    }
  }
}

// The library's own queries, with a copy of the DLL standing in for Pano.exe.
void CheckWithLibrary(const LibraryExports& library, const std::string& dllPath,
                      TestReport& report) {
  WinIni winIni;
  RemoveTree(kInstallFolder);
  const std::string pano = std::string(kInstallFolder) + "\\Pano.exe";
  // The order matters: CopyFileA creates no folders, and Win.ini is changed only once the copy is
  // in place. FALSE lets the copy overwrite an old one.
  const bool ready =
      MakeFolders(kInstallFolder) && CopyFileA(dllPath.c_str(), pano.c_str(), FALSE) != FALSE &&
      winIni.Write(test::WithInstallDir(test::InstallIni(), kInstallFolder));
  if (!report.Check(ready, "own version: fixtures can't be written")) return;
  // TQGetPanoFileVersion2 is held to the four-number form, TQGetPanoFileVersion1 to the project's
  // text as written.
  const std::array<std::pair<const char*, std::string>, 5> answers = {{
      {"TQGetPanoFileVersion2", NumericVersion()},
      {"TQGetPanoFileVersion1", kProjectVersion},
      {"TQGetPanoProductVersion", kProjectVersion},
      {"TQGetPanoOriginalFileName", "GetPanoVersionInfo.dll"},
      {"TQGetPanoProductName", "GetPanoVersionInfo"},
  }};
  for (const auto& [exportName, expected] : answers) {
    const char* answer = library.Query(exportName);
    report.CheckText(answer == nullptr ? "(null)" : answer, expected,
                     std::string(exportName) + " of a copy of the DLL");
  }
  RemoveTree(kInstallFolder);
}

}  // namespace

void RunOwnVersionChecks(const LibraryExports& library, const std::string& dllPath,
                         TestReport& report) {
  // Neither part depends on the other's result, so a failure here still lets the library's queries
  // run.
  CheckWithSystemFunctions(dllPath, report);
  CheckWithLibrary(library, dllPath, report);
}

}  // namespace gpvi::wintest
