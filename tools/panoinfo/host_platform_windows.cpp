// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

#include "host_platform.h"

namespace gpvi::panoinfo {
namespace {

constexpr const char* kLibraryFile = "GetPanoVersionInfo.dll";

// GetModuleFileNameA cuts a long path silently: ask again with more room
// until it fits.
std::string ModuleFileName(HMODULE module) {
  std::string name(MAX_PATH, '\0');
  while (name.size() <= 32768) {
    const DWORD length = GetModuleFileNameA(module, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(name.size() * 2);
  }
  return {};
}

std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length != 0 && text != nullptr ? std::string(text, length)
                                                        : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

// GetProcAddress hands back a FARPROC; going through the plain function
// pointer type is how a host turns it into the export's real type.
template <typename Function>
Function Export(void* handle, const std::string& name) {
  const FARPROC address = GetProcAddress(static_cast<HMODULE>(handle), name.c_str());
  if (address == nullptr) return nullptr;
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(address));
}

}  // namespace

const HostPlatform& ThisHostPlatform() {
  static const HostPlatform platform{
      .offersWineOptions = false,
      .loadingSummary =
          "Loads GetPanoVersionInfo.dll as a host does (LoadLibraryA, GetProcAddress)\n"
          "and prints what its exports answer.\n",
      .libraryOptionHelp =
          "      --library PATH load this DLL instead of GetPanoVersionInfo.dll beside\n"
          "                     panoinfo.exe\n",
      .environmentHelp =
          "Environment: the library reads none; Win.ini, the ANSI code page and the\n"
          "language come from Windows. panoinfo's own: NO_COLOR and TERM (whether\n"
          "the table is dimmed).\n",
  };
  return platform;
}

std::optional<QueryLibrary> QueryLibrary::Open(const std::string& path, std::string& error) {
  HMODULE handle = LoadLibraryA(path.c_str());
  if (handle == nullptr) {
    error = path + ": " + SystemMessage(GetLastError());
    return std::nullopt;
  }
  return QueryLibrary(handle);
}

QueryLibrary::QueryLibrary(QueryLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

QueryLibrary& QueryLibrary::operator=(QueryLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

QueryLibrary::~QueryLibrary() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

QueryFunction QueryLibrary::Query(const std::string& name) const {
  return Export<QueryFunction>(handle_, name);
}

PasteFunction QueryLibrary::Paste() const { return Export<PasteFunction>(handle_, "PasteFunc"); }

std::string QueryLibrary::LoadedPath() const {
  return ModuleFileName(static_cast<HMODULE>(handle_));
}

// The DLL beside panoinfo.exe, by its full path, so that no other folder of
// the search order can supply it.
std::string DefaultLibraryPath() {
  const std::string self = ModuleFileName(nullptr);
  const auto separator = self.find_last_of("\\/");
  if (separator == std::string::npos) return kLibraryFile;
  return self.substr(0, separator + 1) + kLibraryFile;
}

// The C runtime would turn each "\n" into "\r\n"; the output is the same
// bytes as on Linux.
void PrepareStandardOutput() {
  static_cast<void>(_setmode(_fileno(stdout), _O_BINARY));
  static_cast<void>(_setmode(_fileno(stderr), _O_BINARY));
}

bool StandardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

// A console shows escape sequences once virtual terminal processing is on.
bool EnableTerminalMarks() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (output == INVALID_HANDLE_VALUE || GetConsoleMode(output, &mode) == 0) return false;
  constexpr DWORD kVirtualTerminalProcessing = 0x0004;
  return (mode & kVirtualTerminalProcessing) != 0 ||
         SetConsoleMode(output, mode | kVirtualTerminalProcessing) != 0;
}

bool SetLibraryVariable(const char* /*name*/, const std::string& /*value*/) { return false; }

}  // namespace gpvi::panoinfo
