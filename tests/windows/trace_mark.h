// SPDX-License-Identifier: MIT
// What a trace target leaves behind when any of its code runs: a file in
// the trace folder and an environment variable of the process, both named
// after the piece of code that ran.
#pragma once

#include <windows.h>

namespace gpvi::trace_mark {

inline constexpr char kFolder[] = "C:\\gpvi\\trace-marks";
inline constexpr char kVariablePrefix[] = "GPVI_TRACE_";

// Called from entry points and TLS callbacks: no runtime, no allocation.
inline void LeaveMark(const char* what) {
  char path[MAX_PATH];
  lstrcpyA(path, kFolder);
  CreateDirectoryA(path, nullptr);
  lstrcatA(path, "\\");
  lstrcatA(path, what);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  char variable[64];
  lstrcpyA(variable, kVariablePrefix);
  lstrcatA(variable, what);
  SetEnvironmentVariableA(variable, "ran");
}

}  // namespace gpvi::trace_mark
