// SPDX-License-Identifier: MIT
// What panoinfo needs from the system it runs on: the library held as a host
// holds it (loaded at run time, exports looked up by name, never linked in,
// so panoinfo sees exactly what a host sees), and the few facts about its
// process that differ between Linux and Windows. host_platform_posix.cpp
// implements it with dlopen, host_platform_windows.cpp with LoadLibraryA.
#pragma once

#include <optional>
#include <string>

#include "command_line.h"

#if defined(_WIN32)
#define PANOINFO_LIBRARY_CALL __stdcall
#else
#define PANOINFO_LIBRARY_CALL
#endif

namespace gpvi::panoinfo {

using QueryFunction = const char*(PANOINFO_LIBRARY_CALL*)();
using PasteFunction = int(PANOINFO_LIBRARY_CALL*)(const char* name, char* output);

class QueryLibrary {
 public:
  // Loads `path`. On failure returns nullopt and sets `error` to the
  // loader's reason.
  static std::optional<QueryLibrary> Open(const std::string& path, std::string& error);

  QueryLibrary(QueryLibrary&& other) noexcept;
  QueryLibrary& operator=(QueryLibrary&& other) noexcept;
  QueryLibrary(const QueryLibrary&) = delete;
  QueryLibrary& operator=(const QueryLibrary&) = delete;
  ~QueryLibrary();

  // nullptr when the library has no export of that name.
  [[nodiscard]] QueryFunction Query(const std::string& name) const;
  [[nodiscard]] PasteFunction Paste() const;

  // The file the loader actually opened.
  [[nodiscard]] std::string LoadedPath() const;

 private:
  explicit QueryLibrary(void* handle) : handle_(handle) {}

  void* handle_ = nullptr;
};

// The command line and --help of this system's panoinfo.
const HostPlatform& ThisHostPlatform();

// The library panoinfo loads when no --library is given.
std::string DefaultLibraryPath();

// Makes what panoinfo writes reach its output byte for byte.
void PrepareStandardOutput();
bool StandardOutputIsTerminal();
// Readies the terminal for the escape sequences that dim failure texts;
// false when it can't show them.
bool EnableTerminalMarks();

// Sets an environment variable the library reads at every call (WININI,
// WINEPREFIX); false where the system's library reads none.
bool SetLibraryVariable(const char* name, const std::string& value);

}  // namespace gpvi::panoinfo
