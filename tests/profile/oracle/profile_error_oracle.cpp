// SPDX-License-Identifier: MIT
// Asks the profile function one question per file named on the command line
// (section "Quorvel Install", key InstallDirectory, default "FAILURE") and
// prints the count it returns and the last error it leaves: built with
// MinGW-w64 and run under Wine it asks Windows' own GetPrivateProfileStringA
// (what GetProfileStringA reads win.ini with), built on Linux with the
// stand-ins it asks ours, with WININI naming the file
// (compare-profile-errors.sh runs both).
//   profile_error_oracle FILE...
// Prints per file: "<count> <last error>"; the last error is set to 12345
// before each call, so a call that leaves it alone shows 12345.
#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>

#include "platform/win32.h"
#endif

#include <cstdio>

int main(int argc, char** argv) {
  constexpr DWORD kUntouched = 12345;
  for (int i = 1; i < argc; ++i) {
    char text[131] = {};
    SetLastError(kUntouched);
#if defined(_WIN32)
    const DWORD count = GetPrivateProfileStringA("Quorvel Install", "InstallDirectory", "FAILURE",
                                                 text, sizeof text, argv[i]);
#else
    setenv("WININI", argv[i], 1);
    const DWORD count =
        GetProfileStringA("Quorvel Install", "InstallDirectory", "FAILURE", text, sizeof text);
#endif
    const DWORD error = GetLastError();
    std::printf("%lu %lu\n", static_cast<unsigned long>(count), static_cast<unsigned long>(error));
  }
  return 0;
}
