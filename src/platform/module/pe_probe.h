// Decides whether a file is one the loader would take as an image, without
// mapping or running any of it.
#pragma once

#include <string>

namespace gpvi::module {

// True for a regular file that begins with an MS-DOS header ("MZ") whose
// e_lfanew (at 0x3C) points, inside the file, at the "PE\0\0" signature.
// Anything else is false at once: a FIFO or a device is never read, and
// opening never blocks or follows a symbolic-link loop.
bool IsPeImageFile(const std::string& path);

}  // namespace gpvi::module
