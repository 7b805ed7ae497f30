// SPDX-License-Identifier: MIT
// A host in a folder that holds a planted version.dll (trap_version.cpp),
// run with Wine told to prefer a program's folder for version.dll as Windows
// does: loading GetPanoVersionInfo.dll and querying it must load no code of
// the trap, and the answers must come from the system's version functions.
// planted_control shows, from the same folder, that the trap is live.
//
// usage: planted_host DLL
#include <windows.h>

#include <array>
#include <cstdio>
#include <string>

#include "fixture_files.h"
#include "library_exports.h"
#include "support/pe_writer.h"
#include "support/scenarios.h"
#include "test_report.h"
#include "trace_mark.h"
#include "windows_text.h"

namespace {

constexpr char kInstallFolder[] = "C:\\gpvi\\planted";

std::string FolderOf(const std::string& path) {
  return path.substr(0, path.find_last_of('\\'));
}

std::string ModulePath(HMODULE module) {
  char path[MAX_PATH] = {};
  return {path, GetModuleFileNameA(module, path, MAX_PATH)};
}

struct FirstCall {
  const gpvi::wintest::LibraryExports* library;
  HANDLE start;
  const char* exportName;
  std::string answer;
};

DWORD WINAPI CallWhenStarted(LPVOID parameter) {
  auto* call = static_cast<FirstCall*>(parameter);
  WaitForSingleObject(call->start, INFINITE);
  const char* answer = call->library->Query(call->exportName);
  call->answer = answer == nullptr ? "(null)" : answer;
  return 0;
}

// The process's first version queries, made by two threads released at
// once, so that both reach the one-time load of the version functions
// together. Each asks its own export: a result buffer is per export.
void CheckFirstCallsTogether(const gpvi::wintest::LibraryExports& library,
                             gpvi::wintest::TestReport& report) {
  HANDLE start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::array<FirstCall, 2> calls = {{{&library, start, "TQGetPanoCompanyName", {}},
                                     {&library, start, "TQGetPanoFileVersion2", {}}}};
  std::array<HANDLE, 2> threads{};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    threads[i] = CreateThread(nullptr, 0, CallWhenStarted, &calls[i], 0, nullptr);
  }
  SetEvent(start);
  for (HANDLE thread : threads) {
    if (thread != nullptr) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  }
  CloseHandle(start);
  report.CheckText(calls[0].answer, "Read by the system", "first TQGetPanoCompanyName on a thread");
  report.CheckText(calls[1].answer, "5.4.3.2", "first TQGetPanoFileVersion2 on a thread");
}

bool TrapRan() {
  return gpvi::wintest::FileExists(std::string(gpvi::trace_mark::kFolder) + "\\planted_version");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: planted_host DLL\n", stderr);
    return 2;
  }
  using namespace gpvi::wintest;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  TestReport report;
  RemoveTree(gpvi::trace_mark::kFolder);

  const std::string hostFolder = FolderOf(ModulePath(nullptr));
  report.Check(FileExists(hostFolder + "\\version.dll"),
               "no planted version.dll beside the host in " + hostFolder);

  WinIni winIni;
  RemoveTree(kInstallFolder);
  const bool ready =
      WriteFileBytes(std::string(kInstallFolder) + "\\Pano.exe",
                     gpvi::test::BuildPeWithVersion(gpvi::test::TypicalVersion(
                         {{"CompanyName", "Read by the system"}}, 0x00050004, 0x00030002))) &&
      winIni.Write(gpvi::test::WithInstallDir(gpvi::test::InstallIni(), kInstallFolder));
  if (report.Check(ready, "fixtures can't be written")) {
    LibraryExports library(WindowsPath(argv[1]), report);
    if (library.Loaded()) {
      report.Check(!TrapRan(), "loading the DLL loaded the planted version.dll");
      CheckFirstCallsTogether(library, report);
      const char* company = library.Query("TQGetPanoCompanyName");
      const char* version = library.Query("TQGetPanoFileVersion2");
      report.CheckText(company == nullptr ? "(null)" : company, "Read by the system",
                       "TQGetPanoCompanyName beside a planted version.dll");
      report.CheckText(version == nullptr ? "(null)" : version, "5.4.3.2",
                       "TQGetPanoFileVersion2 beside a planted version.dll");
      report.Check(!TrapRan(), "querying the DLL loaded the planted version.dll");
      // The version.dll in the process is the system's, not the host folder's.
      HMODULE loaded = GetModuleHandleA("version.dll");
      const std::string where = loaded == nullptr ? "" : ModulePath(loaded);
      report.Check(loaded != nullptr && lstrcmpiA(FolderOf(where).c_str(), hostFolder.c_str()) != 0,
                   "the version.dll in the process is not the system's: '" + where + "'");
      std::printf("version functions from %s\n", where.c_str());
    }
  }
  RemoveTree(kInstallFolder);
  RemoveTree(gpvi::trace_mark::kFolder);
  report.PrintSummary();
  return report.AllPassed() ? 0 : 1;
}
