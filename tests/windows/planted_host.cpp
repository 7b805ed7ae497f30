// A host in a folder that holds a planted version.dll (trap_version.cpp),
// run with Wine told to prefer a program's folder for version.dll as Windows
// does: loading GetPanoVersionInfo.dll and querying it must load no code of
// the trap, and the answers must come from the system's version functions.
// planted_control shows, from the same folder, that the trap is live.
//
// usage: planted_host DLL
#include <windows.h>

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

bool TrapRan() {
  return gpvi::wintest::FileExists(std::string(gpvi::trace::kFolder) + "\\planted_version");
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
  RemoveTree(gpvi::trace::kFolder);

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
  RemoveTree(gpvi::trace::kFolder);
  report.PrintSummary();
  return report.AllPassed() ? 0 : 1;
}
