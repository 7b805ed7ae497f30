// SPDX-License-Identifier: MIT
// A stand-in version.dll, as an attacker would plant it in a host's folder:
// it leaves a mark the moment it is loaded, and every version function it
// exports fails, so a library that took it would answer no version at all.
#include <windows.h>

#include "trace_mark.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) gpvi::trace_mark::LeaveMark("planted_version");
  return TRUE;
}

// The six functions a version.dll is looked up for; --kill-at keeps the
// @N off their names on x86, as in the system's export table.
extern "C" {

__declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR /*name*/, LPDWORD handle) {
  if (handle != nullptr) *handle = 0;
  return 0;
}

__declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR /*name*/, LPDWORD handle) {
  if (handle != nullptr) *handle = 0;
  return 0;
}

__declspec(dllexport) BOOL WINAPI GetFileVersionInfoA(LPCSTR /*name*/, DWORD /*handle*/,
                                                      DWORD /*length*/, LPVOID /*data*/) {
  return FALSE;
}

__declspec(dllexport) BOOL WINAPI GetFileVersionInfoW(LPCWSTR /*name*/, DWORD /*handle*/,
                                                      DWORD /*length*/, LPVOID /*data*/) {
  return FALSE;
}

__declspec(dllexport) BOOL WINAPI VerQueryValueA(LPCVOID /*block*/, LPCSTR /*path*/,
                                                 LPVOID* /*value*/, PUINT /*length*/) {
  return FALSE;
}

__declspec(dllexport) BOOL WINAPI VerQueryValueW(LPCVOID /*block*/, LPCWSTR /*path*/,
                                                 LPVOID* /*value*/, PUINT /*length*/) {
  return FALSE;
}

}  // extern "C"
