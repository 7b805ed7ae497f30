// SPDX-License-Identifier: MIT
// The calling thread's last-error code, as Windows keeps it: each stand-in
// that fails says why here, under the code Windows' own function gives for
// the same failure, and nothing else reads it.
#include "platform/win32_functions.h"

namespace {

thread_local DWORD lastError = 0;

}  // namespace

DWORD GetLastError() noexcept { return lastError; }

void SetLastError(DWORD code) noexcept { lastError = code; }
