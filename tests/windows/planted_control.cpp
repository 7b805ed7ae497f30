// SPDX-License-Identifier: MIT
// The control for the planting test: a program that imports version.dll
// itself, run from the folder that holds the planted one. Its mark shows
// that the loader does take a version.dll from a program's folder here, so
// that its absence in planted_host means the library is safe, not that the
// trap is dead. With the trap loaded under the name version.dll, the
// library still reads through the system's copy.
//
// usage: planted_control DLL
#include <windows.h>

#include <cstdio>

#include "fixture_files.h"
#include "library_exports.h"
#include "support/pe_writer.h"
#include "support/scenarios.h"
#include "test_report.h"
#include "trace_mark.h"
#include "windows_text.h"

namespace {

constexpr char kInstallFolder[] = "C:\\gpvi\\planted-control";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: planted_control DLL\n", stderr);
    return 2;
  }
  using namespace gpvi::wintest;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  TestReport report;
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  DWORD unused = 0;
  // Bound at load time to whichever version.dll the loader found.
  const DWORD size = GetFileVersionInfoSizeA(self, &unused);
  const bool planted = FileExists(std::string(gpvi::trace_mark::kFolder) + "\\planted_version");
  std::printf("planted version.dll %s; GetFileVersionInfoSizeA answered %lu\n",
              planted ? "loaded" : "not loaded", static_cast<unsigned long>(size));
  // The trap answers 0 for every file, this one's own resource included.
  report.Check(planted && size == 0, "the planted version.dll is not live for an importer");

  WinIni winIni;
  RemoveTree(kInstallFolder);
  const bool ready =
      WriteFileBytes(std::string(kInstallFolder) + "\\Pano.exe",
                     gpvi::test::BuildPeWithVersion(gpvi::test::TypicalVersion(
                         {{"CompanyName", "Read by the system"}}))) &&
      winIni.Write(gpvi::test::WithInstallDir(gpvi::test::InstallIni(), kInstallFolder));
  if (report.Check(ready, "fixtures can't be written")) {
    LibraryExports library(WindowsPath(argv[1]), report);
    if (library.Loaded()) {
      const char* company = library.Query("TQGetPanoCompanyName");
      report.CheckText(company == nullptr ? "(null)" : company, "Read by the system",
                       "TQGetPanoCompanyName with the trap loaded as version.dll");
    }
  }
  RemoveTree(kInstallFolder);
  RemoveTree(gpvi::trace_mark::kFolder);
  report.PrintSummary();
  return report.AllPassed() ? 0 : 1;
}
