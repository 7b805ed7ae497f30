// Finds the file a module name denotes, through the Windows module loader.
#pragma once

#include <span>

namespace gpvi {

// Writes the name the version functions should read the file that
// `moduleName` denotes by (null: the host's executable) into `path`: the
// full path of a module already loaded in the process; for any other, which
// must be a loadable image, its full path on Linux and on Windows the name
// itself, which they search for as the module loader does. False when
// neither.
bool FindModuleFile(const char* moduleName, std::span<char> path) noexcept;

}  // namespace gpvi
