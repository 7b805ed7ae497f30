#include "reader/module_path.h"

#include <cstring>

#include "platform/win32.h"

namespace gpvi {

bool FindModuleFile(const char* moduleName, std::span<char> path) noexcept {
  const auto capacity = static_cast<DWORD>(path.size());
  HMODULE module = GetModuleHandleA(moduleName);
  if (module == nullptr) {
#if defined(_WIN32)
    // The target comes from Win.ini: load it as data only, so that none of
    // its code (entry point, TLS callbacks, its imports' initialisers) runs
    // inside the host. A relative name is searched for along the module
    // search path (the host's folder first, not only the current one), and
    // the version functions search for a name the same way, as a data file:
    // handing them the name itself makes them read the file checked here.
    if (moduleName != nullptr) {
      HMODULE image = LoadLibraryExA(
          moduleName, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
      if (image == nullptr) return false;
      FreeLibrary(image);
      const std::size_t length = strnlen(moduleName, path.size());
      if (length >= path.size()) return false;
      std::memcpy(path.data(), moduleName, length + 1);
      return true;
    }
#else
    // The stand-in loader records the file and runs nothing of it.
    module = LoadLibraryA(moduleName);
    if (module == nullptr && moduleName != nullptr) return false;
#endif
  }
  return GetModuleFileNameA(module, path.data(), capacity) != 0;
}

}  // namespace gpvi
