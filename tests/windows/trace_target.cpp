// SPDX-License-Identifier: MIT
// A DLL that leaves a mark from its entry point and from a TLS callback, so a
// test can tell whether loading it ran any of its code.
#include <windows.h>

#include "trace_mark.h"

namespace {

void NTAPI TraceTlsCallback(PVOID /*module*/, DWORD reason, PVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) gpvi::trace_mark::LeaveMark(GPVI_TRACE_NAME "_tls");
}

}  // namespace

// The loader runs every callback between .CRT$XLA and .CRT$XLZ.
extern "C" {
__attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK gpviTraceTlsCallback =
    TraceTlsCallback;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) gpvi::trace_mark::LeaveMark(GPVI_TRACE_NAME "_entry");
  return TRUE;
}

// Something for an importer to bind to.
extern "C" __declspec(dllexport) int WINAPI TraceAnswer() { return 42; }
