// Windows: the one read FileSource makes, on a file HANDLE.
#include <windows.h>

#include "platform/version/file_source.h"

namespace gpvi::version {

// Reads at an offset of its own, leaving the handle's file pointer alone.
// Fails when the file has shrunk since its size was taken: the caller sees
// missing data.
bool FileSource::Fill(std::uint8_t* into, std::uint64_t offset, std::uint64_t length) {
  std::uint64_t done = 0;
  while (done < length) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFU);
    at.OffsetHigh = static_cast<DWORD>(from >> 32U);
    // No read is asked for more than a window or a version block.
    const auto wanted = static_cast<DWORD>(length - done);
    DWORD read = 0;
    if (ReadFile(static_cast<HANDLE>(fd_), into + done, wanted, &read, &at) == FALSE || read == 0) {
      return false;
    }
    done += read;
  }
  return true;
}

}  // namespace gpvi::version
