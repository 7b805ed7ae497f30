// SPDX-License-Identifier: MIT
// Linux: a target name is a Windows name into the Wine prefix, and the
// version functions take it as it is: their open of the file is the test
// that it exists (the path as written first, without regard to case only
// when an entry is missing), and their walk of its headers the test that it
// is an image. Nothing is recorded between calls, so a file renamed between
// two queries is found where it now is, and this costs no system call.
#include "platform/module_file.h"

#include <cstring>

#include "platform/version/walk_handoff.h"

namespace gpvi {

bool FindModuleFile(const char* moduleName, std::span<char> path) noexcept {
  // A query begins here: whatever an earlier query's size call handed to a
  // data call that never came is dropped.
  version::ForgetHandedOver();
  // Null names the host's executable, which on Linux is an ELF file and
  // carries no version resource.
  if (moduleName == nullptr) return false;
  const std::size_t length = strnlen(moduleName, path.size());
  // A cut name would name some other file.
  if (length >= path.size()) return false;
  std::memcpy(path.data(), moduleName, length + 1);
  return true;
}

}  // namespace gpvi
