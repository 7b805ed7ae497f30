// SPDX-License-Identifier: MIT
// Asks GetFileVersionInfoSizeA and GetFileVersionInfoA about each file
// named on the command line and prints what they answer and the last error
// they leave: built with MinGW-w64 and run under Wine it asks Windows' own
// functions, built on Linux with the stand-ins it asks ours
// (compare-version-errors.sh runs both).
//   version_error_oracle NAME...
// Prints per name: "<size> <error after the size call> <data result> <error
// after the data call> <data result> <error> with a 4-byte buffer"; the last
// error is set to 12345 before each call, so a call that leaves it alone
// shows 12345.
#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/win32.h"
#endif

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  constexpr DWORD kUntouched = 12345;
  for (int i = 1; i < argc; ++i) {
    DWORD handle = 0;
    SetLastError(kUntouched);
    const DWORD size = GetFileVersionInfoSizeA(argv[i], &handle);
    const DWORD sizeError = GetLastError();
    std::vector<unsigned char> block(size != 0 ? size : 65536);
    SetLastError(kUntouched);
    const BOOL read = GetFileVersionInfoA(argv[i], 0, static_cast<DWORD>(block.size()), block.data());
    const DWORD readError = GetLastError();
    unsigned char tiny[4] = {};
    SetLastError(kUntouched);
    const BOOL readTiny = GetFileVersionInfoA(argv[i], 0, sizeof tiny, tiny);
    const DWORD tinyError = GetLastError();
    std::printf("%lu %lu %d %lu %d %lu\n", static_cast<unsigned long>(size),
                static_cast<unsigned long>(sizeError), read, static_cast<unsigned long>(readError),
                readTiny, static_cast<unsigned long>(tinyError));
  }
  return 0;
}
