// SPDX-License-Identifier: MIT
// A program whose import of a trace DLL would run that DLL's entry point the
// moment the program is loaded as a module, and which leaves a mark from a
// TLS callback and from its own start.
#include <windows.h>

#include "trace_mark.h"

extern "C" __declspec(dllimport) int WINAPI TraceAnswer();

namespace {

void NTAPI TraceTlsCallback(PVOID /*module*/, DWORD reason, PVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) gpvi::trace_mark::LeaveMark("program_tls");
}

}  // namespace

extern "C" {
__attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK gpviTraceTlsCallback =
    TraceTlsCallback;
}

int main() {
  gpvi::trace_mark::LeaveMark("program_main");
  return TraceAnswer() == 42 ? 0 : 1;
}
