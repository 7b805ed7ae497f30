// SPDX-License-Identifier: MIT
// The Windows test host: loads GetPanoVersionInfo.dll as a host program does
// and runs the checks under Wine. Closes with "N passed, N failed"; the exit
// status is 0 only when every check passed.
//
// usage: windows_host DLL TRACE_TARGET_DLL TRACE_PROGRAM_EXE TRACE_DEPENDENCY_DLL
#include <windows.h>

#include <cstdio>
#include <string>

#include "library_exports.h"
#include "own_version_checks.h"
#include "paste_checks.h"
#include "safe_load_checks.h"
#include "scenario_checks.h"
#include "target_file_checks.h"
#include "test_report.h"
#include "windows_text.h"

namespace {

DWORD WINAPI CallFromAnotherThread(LPVOID library) {
  const char* text = static_cast<const gpvi::wintest::LibraryExports*>(library)->Query(
      "TQGetPanoInstallPath");
  return text != nullptr ? 0 : 1;
}

// The entry point sees a thread attach and detach while the DLL is loaded,
// and a second load of the loaded DLL succeeds; process detach and a fresh
// attach come at the end of main.
void CheckNotifications(gpvi::wintest::LibraryExports& library, const std::string& path,
                        gpvi::wintest::TestReport& report) {
  HANDLE thread = CreateThread(nullptr, 0, CallFromAnotherThread, &library, 0, nullptr);
  DWORD status = 1;
  if (thread != nullptr) {
    WaitForSingleObject(thread, INFINITE);
    GetExitCodeThread(thread, &status);
    CloseHandle(thread);
  }
  report.Check(status == 0, "a query on a second thread fails");
  HMODULE again = LoadLibraryA(path.c_str());
  report.Check(again != nullptr && FreeLibrary(again) != FALSE,
               "loading the DLL a second time fails");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: windows_host DLL TRACE_TARGET_DLL TRACE_PROGRAM_EXE TRACE_DEPENDENCY_DLL\n",
               stderr);
    return 2;
  }
  using namespace gpvi::wintest;
  // A failing load must not stop a headless run with a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::printf("ANSI code page %u, %zu-bit\n", GetACP(), sizeof(void*) * 8);

  TestReport report;
  {
    const std::string path = WindowsPath(argv[1]);
    LibraryExports library(path, report);
    if (library.Loaded()) {
      CheckNotifications(library, path, report);
      RunPasteChecks(library, report);
      RunScenarioChecks(library, report);
      RunOwnVersionChecks(library, path, report);
      RunTargetFileChecks(library, report);
      RunSafeLoadChecks(library,
                        TraceFiles{WindowsPath(argv[2]), WindowsPath(argv[3]),
                                   WindowsPath(argv[4])},
                        report);
    }
  }
  // Unloaded, the DLL loads once more.
  HMODULE reloaded = LoadLibraryA(WindowsPath(argv[1]).c_str());
  report.Check(reloaded != nullptr && FreeLibrary(reloaded) != FALSE,
               "the DLL does not load again after its unloading");
  report.PrintSummary();
  return report.AllPassed() ? 0 : 1;
}
