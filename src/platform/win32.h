// SPDX-License-Identifier: MIT
// The Windows API surface the library logic calls. On Windows this is the
// real API; elsewhere the same names and types are our own stand-ins, so the
// logic compiles unchanged on both.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/win32_types.h"
#include "platform/win32_functions.h"
#endif
