// SPDX-License-Identifier: MIT
// Windows: the one read FileSource makes, on a file HANDLE.
#include <windows.h>

#include "platform/version/file_source.h"

namespace gpvi::version {

// Reads at an offset of its own, leaving the handle's file pointer alone,
// until `length` bytes are there or the file ends (a read of none).
std::optional<std::uint64_t> FileSource::ReadSome(std::uint8_t* into, std::uint64_t offset,
                                                  std::uint64_t length) {
  std::uint64_t done = 0;
  while (done < length) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFU);
    at.OffsetHigh = static_cast<DWORD>(from >> 32U);
    // No read is asked for more than a window or a version block.
    const auto wanted = static_cast<DWORD>(length - done);
    DWORD read = 0;
    if (ReadFile(static_cast<HANDLE>(fd_), into + done, wanted, &read, &at) == FALSE) {
      // Reading at or past the end of the file ends the data, as a short read does.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return std::nullopt;
    }
    if (read == 0) break;
    done += read;
  }
  return done;
}

}  // namespace gpvi::version
