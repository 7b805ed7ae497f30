// Linux: a target name is a Windows path into the Wine prefix; the file it
// resolves to must be a PE image. Nothing is recorded between calls, so a
// file renamed between two queries is found where it now is.
#include "platform/module_file.h"

#include <cstring>

#include "platform/module/pe_probe.h"
#include "platform/module/resolve_name.h"

namespace gpvi {

bool FindModuleFile(const char* moduleName, std::span<char> path) noexcept try {
  // Null names the host's executable, which on Linux is an ELF file and
  // carries no version resource.
  if (moduleName == nullptr) return false;
  const auto resolved = module::ResolveWindowsName(moduleName);
  if (!resolved || !module::IsPeImageFile(*resolved)) return false;
  // A cut path would name some other file.
  if (resolved->size() >= path.size()) return false;
  std::memcpy(path.data(), resolved->c_str(), resolved->size() + 1);
  return true;
} catch (...) {
  // The resolved path allocates; a failed allocation is a file not found.
  return false;
}

}  // namespace gpvi
