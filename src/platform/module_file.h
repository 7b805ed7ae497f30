// Finds the file a target name denotes: the one seam between the reader and
// the way each platform finds module files.
#pragma once

#include <span>

namespace gpvi {

// Writes into `path` the name the version functions should read the file
// that `moduleName` denotes by (null: the host's executable). False when it denotes no loadable image, or
// when the name does not fit `path`. Nothing of the file runs and nothing is
// remembered: every call looks afresh.
bool FindModuleFile(const char* moduleName, std::span<char> path) noexcept;

}  // namespace gpvi
