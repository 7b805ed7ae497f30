// SPDX-License-Identifier: MIT
#include "paste_checks.h"

#include <windows.h>

#include <array>
#include <string>

#include "queries/export_catalogue.h"
#include "support/paste_cases.h"

namespace gpvi::wintest {
namespace {

constexpr char kSentinel = '\x5A';

}  // namespace

void RunPasteChecks(const LibraryExports& library, TestReport& report) {
  const PasteFunction paste = library.Paste();
  if (!report.Check(paste != nullptr, "PasteFunc missing")) return;
  for (const test::PasteCase& entry : test::kPasteCases) {
    if (entry.where == test::Platforms::LinuxOnly) continue;
    const std::string label = std::string("PasteFunc(\"") + Escaped(entry.name) + "\")";
    std::array<char, 64> output{};
    output.fill(kSentinel);
    report.Check(paste(entry.name, output.data()) == 0, label + " returns nonzero");
    const std::string expected = entry.matches ? std::string(entry.name) + "();" : "";
    bool untouched = true;
    for (std::size_t i = expected.empty() ? 0 : expected.size() + 1; i < output.size(); ++i) {
      untouched = untouched && output[i] == kSentinel;
    }
    if (entry.matches) report.CheckText(output.data(), expected, label);
    report.Check(untouched, label + " writes beyond its call text");
  }
  // Windows' lstrcpyA and lstrcatA refuse a null buffer with last error 87:
  // nothing is written, and PasteFunc returns 0 (so does the Linux library).
  SetLastError(ERROR_SUCCESS);
  report.Check(paste("TQGetPanoComments", nullptr) == 0, "PasteFunc(name, NULL) returns nonzero");
  const DWORD error = GetLastError();
  report.Check(error == ERROR_INVALID_PARAMETER,
               "PasteFunc(name, NULL) leaves last error " + std::to_string(error));
  // Every query name, by the catalogue, with room for exactly its call text.
  for (const char* name : kQueryNames) {
    const std::string expected = std::string(name) + "();";
    std::string output(expected.size() + 1, kSentinel);
    paste(name, output.data());
    report.CheckText(output.c_str(), expected, std::string("PasteFunc(") + name + ")");
  }
}

}  // namespace gpvi::wintest
