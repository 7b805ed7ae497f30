// SPDX-License-Identifier: MIT
#include "safe_load_checks.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <string_view>

#include "fixture_files.h"
#include "support/pe_writer.h"
#include "support/scenarios.h"
#include "trace_mark.h"

namespace gpvi::wintest {
namespace {

constexpr char kInstallFolder[] = "C:\\gpvi\\trace";

constexpr std::array<std::string_view, 6> kMarks = {
    "target_entry", "target_tls", "dependency_entry", "dependency_tls",
    "program_tls",  "program_main"};

std::string MarkVariable(std::string_view mark) {
  std::string variable(trace_mark::kVariablePrefix);
  variable.append(mark);
  return variable;
}

std::string MarkFile(std::string_view mark) {
  std::string path(trace_mark::kFolder);
  path.append("\\").append(mark);
  return path;
}

bool MarkLeft(std::string_view mark) {
  return FileExists(MarkFile(mark)) ||
         GetEnvironmentVariableA(MarkVariable(mark).c_str(), nullptr, 0) != 0;
}

void ClearMarks() {
  RemoveTree(trace_mark::kFolder);
  for (const auto mark : kMarks) SetEnvironmentVariableA(MarkVariable(mark).c_str(), nullptr);
}

std::string MarksLeft() {
  std::string left;
  for (const auto mark : kMarks) {
    if (MarkLeft(mark)) left.append(" ").append(mark);
  }
  return left.empty() ? " none" : left;
}

bool CopyInto(const std::string& from, const std::string& name) {
  const std::string to = std::string(kInstallFolder) + "\\" + name;
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

// What every query must still read from the trace targets (trace_version.rc).
struct Expected {
  const char* exportName;
  const char* text;
};
constexpr std::array<Expected, 8> kAnswers = {{
    {"TQGetPanoCompanyName", "Trace Works"},
    {"TQGetPanoFileVersion2", "4.3.2.1"},
    {"TQGetPanoProductVersion", "4.3"},
    {"TQGetQVFileDescription", "Leaves a mark when it runs"},
    {"TQGetQVOriginalFileName", "trace_target.dll"},
    {"TQGetQVK3AboutVersion", "4.34.3.2.1 trace"},
    {"TQGetForgeFileVersion2", "4.3.2.1"},
    {"TQGetForgeK3AboutVersion", "4.34.3.2.1 trace"},
}};

void CheckAnswers(const LibraryExports& library, const std::string& when, TestReport& report) {
  for (const Expected& answer : kAnswers) {
    const char* text = library.Query(answer.exportName);
    report.CheckText(text == nullptr ? "(null)" : text, answer.text,
                     std::string(answer.exportName) + " " + when);
  }
}

// Without an install directory the target is the relative "FAILURE\Pano.exe",
// which the module loader looks for in the host's folder before the current
// one: the version data must come from the file the loader finds there.
void CheckRelativeNameSearch(const LibraryExports& library, WinIni& winIni, TestReport& report) {
  char host[MAX_PATH] = {};
  std::string folder(host, GetModuleFileNameA(nullptr, host, MAX_PATH));
  folder.resize(folder.find_last_of('\\'));
  const std::string besideHost = folder + "\\FAILURE";
  const std::string elsewhere = std::string(kInstallFolder) + "\\empty";
  const bool ready =
      MakeFolders(elsewhere) &&
      WriteFileBytes(besideHost + "\\Pano.exe",
                     test::BuildPeWithVersion(test::TypicalVersion({{"CompanyName", "beside"}}))) &&
      winIni.Write("[Quorvel Install]\r\nPNInfoString=fallback\r\n");
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  if (report.Check(ready && SetCurrentDirectoryA(elsewhere.c_str()) != FALSE,
                   "relative name: fixtures can't be written")) {
    const char* answer = library.Query("TQGetPanoCompanyName");
    report.CheckText(answer == nullptr ? "(null)" : answer, "beside",
                     "FAILURE\\Pano.exe in the host's folder, current folder elsewhere");
  }
  SetCurrentDirectoryA(previous);
  RemoveTree(besideHost);
}

}  // namespace

void RunSafeLoadChecks(const LibraryExports& library, const TraceFiles& files,
                       TestReport& report) {
  WinIni winIni;
  RemoveTree(kInstallFolder);
  const bool ready = MakeFolders(kInstallFolder) && CopyInto(files.targetDll, "Pano.exe") &&
                     CopyInto(files.program, "quorvel.exe") &&
                     CopyInto(files.targetDll, "fg.exe") &&
                     CopyInto(files.dependencyDll, "trace_dependency.dll") &&
                     winIni.Write(test::WithInstallDir(test::InstallIni(), kInstallFolder));
  if (!report.Check(ready, "safe load: fixtures can't be written")) return;
  ClearMarks();

  // Every export, several times over: none may run target code.
  for (int round = 0; round < 2; ++round) {
    for (int ordinal = 2; ordinal <= static_cast<int>(kExportCount); ++ordinal) {
      if (QueryFunction query = library.QueryAt(ordinal)) query();
    }
  }
  CheckAnswers(library, "from a trace target", report);
  report.Check(MarksLeft() == " none", "querying trace targets ran their code:" + MarksLeft());
  for (const char* name : {"Pano.exe", "quorvel.exe", "fg.exe", "trace_dependency.dll"}) {
    const std::string path = std::string(kInstallFolder) + "\\" + name;
    report.Check(GetModuleHandleA(path.c_str()) == nullptr,
                 std::string(name) + " stays loaded after the queries");
  }

  // The control: loaded as modules, the same files do leave their marks, so
  // the absence above means something.
  const std::string pano = std::string(kInstallFolder) + "\\Pano.exe";
  const std::string quorvel = std::string(kInstallFolder) + "\\quorvel.exe";
  HMODULE panoModule = LoadLibraryA(pano.c_str());
  HMODULE quorvelModule = LoadLibraryA(quorvel.c_str());
  report.Check(panoModule != nullptr && MarkLeft("target_entry") && MarkLeft("target_tls"),
               "control: loading Pano.exe as a module left no entry and TLS marks; left" +
                   MarksLeft());
  // Windows binds a program's imports when it is loaded as a module, and so
  // runs their entry points; Wine 8 leaves them unbound. Only the DLL
  // control is certain to leave marks everywhere.
  report.Check(quorvelModule != nullptr, "control: quorvel.exe does not load as a module");
  std::printf("note: loading a program as a module %s its imports here\n",
              MarkLeft("dependency_entry") ? "initialises" : "does not initialise");
  // Modules already in the process are read where they were loaded from.
  CheckAnswers(library, "from a module already loaded", report);
  if (quorvelModule != nullptr) FreeLibrary(quorvelModule);
  if (panoModule != nullptr) FreeLibrary(panoModule);
  ClearMarks();

  CheckRelativeNameSearch(library, winIni, report);
  RemoveTree(kInstallFolder);
}

}  // namespace gpvi::wintest
