// Windows: the module loader decides which file a name denotes.
#include "platform/module_file.h"

#include <windows.h>

#include <cstring>

namespace gpvi {

bool FindModuleFile(const char* moduleName, std::span<char> path) noexcept {
  const auto capacity = static_cast<DWORD>(path.size());
  // A module already loaded in the host (null: the host's executable) is
  // read from the file it was loaded from.
  if (moduleName == nullptr) return GetModuleFileNameA(nullptr, path.data(), capacity) != 0;
  if (HMODULE module = GetModuleHandleA(moduleName)) {
    return GetModuleFileNameA(module, path.data(), capacity) != 0;
  }
  // The target comes from Win.ini: load it as data only, so that none of its
  // code (entry point, TLS callbacks, its imports' initialisers) runs inside
  // the host. A relative name is searched for along the module search path
  // (the host's folder first, not only the current one), and the version
  // functions search for a name the same way, as a data file: handing them
  // the name itself makes them read the file checked here.
  HMODULE image = LoadLibraryExA(moduleName, nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (image == nullptr) return false;
  FreeLibrary(image);
  const std::size_t length = strnlen(moduleName, path.size());
  if (length >= path.size()) return false;
  std::memcpy(path.data(), moduleName, length + 1);
  return true;
}

}  // namespace gpvi
