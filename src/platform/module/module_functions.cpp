// The module functions, reduced to what the library needs of them: finding
// the file a name denotes. Nothing is mapped or run; "loading" records the
// name in the process's module table.
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/module/module_table.h"
#include "platform/module/pe_probe.h"
#include "platform/module/resolve_name.h"
#include "platform/win32_functions.h"

namespace {

using gpvi::module::ModuleTable;

// Far beyond any real path, but a limit all the same.
constexpr std::size_t kMaxExecutablePath = 1U << 16U;

std::optional<std::string> ExecutablePath() {
  std::string buffer(256, '\0');
  while (buffer.size() <= kMaxExecutablePath) {
    const ssize_t length =
        ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) return std::nullopt;
    // A result that fills the buffer may have been cut short.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::nullopt;
}

// The whole path and its terminator, or an empty text and 0 when they don't
// both fit: a cut path would name some other file.
DWORD CopyPath(const std::string& path, LPSTR destination, DWORD size) {
  if (destination == nullptr || size == 0) return 0;
  if (path.size() >= size) {
    destination[0] = '\0';
    return 0;
  }
  std::memcpy(destination, path.data(), path.size());
  destination[path.size()] = '\0';
  return static_cast<DWORD>(path.size());
}

}  // namespace

// The paths and the table allocate, and their allocation can fail. A Windows
// function reports that by its result, never by throwing, and callers (the
// library's noexcept logic, C hosts) count on it: each function here turns
// whatever is thrown into its own failure value.
HMODULE GetModuleHandleA(LPCSTR moduleName) noexcept try {
  ModuleTable& table = ModuleTable::Instance();
  if (moduleName == nullptr) return table.Executable();
  return table.Find(moduleName);
} catch (...) {
  return nullptr;
}

HMODULE LoadLibraryA(LPCSTR fileName) noexcept try {
  if (fileName == nullptr) return nullptr;
  ModuleTable& table = ModuleTable::Instance();
  // A module already loaded under this name is the answer, as on Windows,
  // without looking at the file again.
  if (HMODULE loaded = table.Find(fileName)) return loaded;
  auto path = gpvi::module::ResolveWindowsName(fileName);
  if (!path || !gpvi::module::IsPeImageFile(*path)) return nullptr;
  return table.Add(fileName, std::move(*path));
} catch (...) {
  return nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) noexcept try {
  const ModuleTable& table = ModuleTable::Instance();
  const auto path = (module == nullptr || module == table.Executable())
                        ? ExecutablePath()
                        : table.PathOf(module);
  if (!path) return 0;
  return CopyPath(*path, fileName, size);
} catch (...) {
  if (fileName != nullptr && size != 0) fileName[0] = '\0';
  return 0;
}
