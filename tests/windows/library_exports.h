// SPDX-License-Identifier: MIT
// The DLL as a host sees it: loaded with LoadLibraryA, each export resolved
// by name and by ordinal.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "GetPanoVersionInfo.h"
#include "queries/export_catalogue.h"
#include "test_report.h"

namespace gpvi::wintest {

using QueryFunction = const char*(GPVI_CALL*)();
using PasteFunction = int(GPVI_CALL*)(const char*, char*);

class LibraryExports {
 public:
  // Loads the DLL and checks that every catalogue name resolves, and to the
  // same address as its ordinal. Check Loaded() before calling anything.
  LibraryExports(const std::string& path, TestReport& report);
  ~LibraryExports();
  LibraryExports(const LibraryExports&) = delete;
  LibraryExports& operator=(const LibraryExports&) = delete;

  [[nodiscard]] bool Loaded() const { return module_ != nullptr; }

  // Calls the query of that catalogue name; null for an unknown name.
  [[nodiscard]] const char* Query(const std::string& name) const;
  [[nodiscard]] QueryFunction QueryAt(int ordinal) const;
  [[nodiscard]] PasteFunction Paste() const;

 private:
  HMODULE module_ = nullptr;
  std::array<FARPROC, kExportCount> functions_{};
};

}  // namespace gpvi::wintest
