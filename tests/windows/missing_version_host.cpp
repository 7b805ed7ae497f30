// SPDX-License-Identifier: MIT
// A host run where the system's version.dll can't be loaded (Wine told to
// load no version.dll at all): every version query answers "No Win.ini
// entry found", as for a file without version data, and the queries that
// need no version data still answer.
//
// usage: missing_version_host DLL
#include <windows.h>

#include <cstdio>
#include <string>

#include "fixture_files.h"
#include "library_exports.h"
#include "support/pe_writer.h"
#include "support/scenarios.h"
#include "test_report.h"
#include "windows_text.h"

namespace {

constexpr char kInstallFolder[] = "C:\\gpvi\\no-version";
constexpr char kNoEntry[] = "No Win.ini entry found";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: missing_version_host DLL\n", stderr);
    return 2;
  }
  using namespace gpvi::wintest;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  TestReport report;
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  HMODULE probe = LoadLibraryA((std::string(system) + "\\version.dll").c_str());
  report.Check(probe == nullptr, "version.dll still loads here: the test proves nothing");
  if (probe != nullptr) FreeLibrary(probe);

  WinIni winIni;
  RemoveTree(kInstallFolder);
  const bool ready =
      WriteFileBytes(std::string(kInstallFolder) + "\\Pano.exe",
                     gpvi::test::BuildPeWithVersion(
                         gpvi::test::TypicalVersion({{"CompanyName", "unread"}}))) &&
      winIni.Write(gpvi::test::WithInstallDir(gpvi::test::InstallIni(), kInstallFolder));
  if (report.Check(ready, "fixtures can't be written")) {
    LibraryExports library(WindowsPath(argv[1]), report);
    if (library.Loaded()) {
      // Twice: the failed load is remembered, and answers the same again.
      for (int round = 0; round < 2; ++round) {
        for (const char* name : {"TQGetPanoCompanyName", "TQGetPanoFileVersion2",
                                 "TQGetQVK3AboutVersion"}) {
          const char* answer = library.Query(name);
          report.CheckText(answer == nullptr ? "(null)" : answer, kNoEntry,
                           std::string(name) + " without version.dll");
        }
      }
      const char* path = library.Query("TQGetPanoInstallPath");
      report.CheckText(path == nullptr ? "(null)" : path, kInstallFolder,
                       "TQGetPanoInstallPath without version.dll");
    }
  }
  RemoveTree(kInstallFolder);
  report.PrintSummary();
  return report.AllPassed() ? 0 : 1;
}
