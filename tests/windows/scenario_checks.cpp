// SPDX-License-Identifier: MIT
#include "scenario_checks.h"

#include <windows.h>

#include "fixture_files.h"
#include "support/scenarios.h"
#include "windows_text.h"

namespace gpvi::wintest {
namespace {

using test::Platforms;
using test::Scenario;

constexpr char kScenarioRoot[] = "C:\\gpvi\\scenarios";

bool StartsWithByteOrderMark(const std::string& text) {
  return text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") ||
         text.starts_with("\xFE\xFF");
}

// The table's Win.ini texts are UTF-8, as a Linux Win.ini is; a Windows one
// without a byte-order mark is in the ANSI code page.
std::string WinIniBytes(const std::string& text) {
  return StartsWithByteOrderMark(text) ? text : Ansi(text);
}

std::string InstallFolder(const Scenario& scenario, const std::string& base) {
  // A length of 0 means any folder will do. Otherwise the path is padded with 'd' to exactly that
  // many characters: for "C:\gpvi\scenarios\s7" (20) and a length of 100, the separator makes 21
  // and 79 letters follow. A length with no room for a letter gives an empty path, which
  // RunScenario reports as a fixture failure.
  if (scenario.installDirLength == 0) return base + "\\inst";
  const std::size_t used = base.size() + 1;
  if (scenario.installDirLength <= used) return {};
  return base + "\\" + std::string(scenario.installDirLength - used, 'd');
}

void RunScenario(const LibraryExports& library, WinIni& winIni, std::size_t index,
                 TestReport& report) {
  const Scenario& scenario = test::Scenarios()[index];
  const std::string label = "scenario " + std::to_string(index) + " (" + scenario.title + ")";
  const std::string base = std::string(kScenarioRoot) + "\\s" + std::to_string(index);
  const std::string dir = InstallFolder(scenario, base);
  RemoveTree(base);
  bool ready = !dir.empty() && MakeFolders(dir) &&
               winIni.Write(WinIniBytes(test::WithInstallDir(scenario.winIni, dir)));
  for (const auto& file : scenario.files) {
    const std::string folder = scenario.filesInWorkingDirectory ? base : dir;
    ready = ready && WriteFileBytes(WindowsPath(folder + "/" + file.path), file.bytes);
  }
  if (!report.Check(ready, label + ": fixtures can't be written")) return;

  // Relative target paths resolve against the working directory, as on Linux.
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(base.c_str());
  for (const auto& check : scenario.checks) {
    if (check.where == Platforms::LinuxOnly) continue;
    const char* answer = library.Query(check.exportName);
    if (!report.Check(answer != nullptr, label + ": " + check.exportName + " answers null")) {
      continue;
    }
    // The expected text gets the same folder and code page as Win.ini did, so the bytes can match.
    report.CheckText(answer, Ansi(test::WithInstallDir(check.expected, dir)),
                     label + ": " + check.exportName);
  }
  // Windows won't remove a process's current folder, so this comes before RemoveTree.
  SetCurrentDirectoryA(previous);
  RemoveTree(base);
}

}  // namespace

void RunScenarioChecks(const LibraryExports& library, TestReport& report) {
  WinIni winIni;
  for (std::size_t i = 0; i < test::Scenarios().size(); ++i) {
    RunScenario(library, winIni, i, report);
  }
  RemoveTree(kScenarioRoot);
}

}  // namespace gpvi::wintest
