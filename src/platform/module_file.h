// SPDX-License-Identifier: MIT
// Finds the file a target name denotes: the one seam between the reader and
// the way each platform finds module files.
#pragma once

#include <span>

namespace gpvi {

// Writes into `path` the name the version functions should read the file
// that `moduleName` denotes by (null: the host's executable). False when the
// name does not fit `path`, or when it denotes no loadable image where the
// platform checks that here (on Linux the version functions' own open and
// walk of the file do). Nothing of the file runs and nothing is remembered:
// every call looks afresh.
bool FindModuleFile(const char* moduleName, std::span<char> path) noexcept;

}  // namespace gpvi
