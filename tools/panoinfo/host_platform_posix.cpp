// SPDX-License-Identifier: MIT
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "host_platform.h"
#include "queries/export_catalogue.h"

#ifndef GPVI_RELATIVE_LIBDIR
#define GPVI_RELATIVE_LIBDIR "../lib"
#endif

namespace gpvi::panoinfo {
namespace {

constexpr const char* kSonameFile = "libGetPanoVersionInfo.so.1";
constexpr const char* kDevelopmentFile = "libGetPanoVersionInfo.so";

void* Symbol(void* handle, const std::string& name) { return dlsym(handle, name.c_str()); }

// Directory of the running executable, from /proc/self/exe; empty if unknown.
std::string ExecutableDirectory() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().string();
}

}  // namespace

const HostPlatform& ThisHostPlatform() {
  static const HostPlatform platform{
      .offersWineOptions = true,
      .loadingSummary =
          "Loads libGetPanoVersionInfo as a host does (dlopen, dlsym) and prints what\n"
          "its exports answer.\n",
      .libraryOptionHelp =
          "      --library PATH load this library instead of the one next to panoinfo,\n"
          "                     in ../lib from it, or on the loader's search path\n",
      .environmentHelp =
          "Environment, which the library reads at every call:\n"
          "  WININI             the Win.ini to read, when set and not empty\n"
          "  WINEPREFIX         the Wine prefix, $HOME/.wine when unset or empty: Win.ini\n"
          "                     is its drive_c/windows/win.ini unless WININI names one,\n"
          "                     and C: and the other drives are in its dosdevices/\n"
          "  HOME               where $HOME/.wine lies\n"
          "  LC_ALL, LC_CTYPE, LANG\n"
          "                     the first set and not empty names the locale whose\n"
          "                     ANSI code page Win.ini text beyond ASCII is read in,\n"
          "                     as under Wine\n"
          "  LC_ALL, LC_MESSAGES, LANG\n"
          "                     the first set and not empty names the language whose\n"
          "                     version resource is read when a file has several\n"
          "panoinfo's own: NO_COLOR and TERM (whether the table is dimmed).\n",
  };
  return platform;
}

std::optional<QueryLibrary> QueryLibrary::Open(const std::string& path, std::string& error) {
  dlerror();
  // A path without '/' goes through the loader's search path.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : path + ": cannot be loaded";
    return std::nullopt;
  }
  return QueryLibrary(handle);
}

QueryLibrary::QueryLibrary(QueryLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

QueryLibrary& QueryLibrary::operator=(QueryLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

QueryLibrary::~QueryLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

// dlsym hands back an object pointer; POSIX guarantees that it converts to
// the function pointer type the export really has.
QueryFunction QueryLibrary::Query(const std::string& name) const {
  return reinterpret_cast<QueryFunction>(Symbol(handle_, name));
}

PasteFunction QueryLibrary::Paste() const {
  return reinterpret_cast<PasteFunction>(Symbol(handle_, "PasteFunc"));
}

std::string QueryLibrary::LoadedPath() const {
  // dlinfo would need _GNU_SOURCE's link_map; dladdr on any export says the
  // same, and a library that lacks some exports still has others.
  void* anchor = nullptr;
  for (const auto& entry : kExportCatalogue) {
    anchor = Symbol(handle_, std::string(entry.name));
    if (anchor != nullptr) break;
  }
  Dl_info info{};
  if (anchor != nullptr && dladdr(anchor, &info) != 0 && info.dli_fname != nullptr) {
    // Symbolic links are left alone: which of the SONAME links was taken
    // is part of the answer.
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(info.dli_fname, ignored);
    return absolute.empty() ? std::string(info.dli_fname) : absolute.lexically_normal().string();
  }
  return {};
}

// In order: next to the executable (the build tree), in the library
// directory relative to it (an install), then the bare file name for the
// loader's search path.
std::string DefaultLibraryPath() {
  std::vector<std::string> candidates;
  const std::string executableDirectory = ExecutableDirectory();
  if (!executableDirectory.empty()) {
    const std::filesystem::path here(executableDirectory);
    const std::filesystem::path libdir = here / GPVI_RELATIVE_LIBDIR;
    for (const auto& directory : {here, libdir}) {
      candidates.push_back((directory / kSonameFile).lexically_normal().string());
      candidates.push_back((directory / kDevelopmentFile).lexically_normal().string());
    }
  }
  for (const auto& candidate : candidates) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(candidate, ignored)) return candidate;
  }
  return kSonameFile;
}

void PrepareStandardOutput() {}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool EnableTerminalMarks() { return true; }

bool SetLibraryVariable(const char* name, const std::string& value) {
  return setenv(name, value.c_str(), 1) == 0;
}

}  // namespace gpvi::panoinfo
