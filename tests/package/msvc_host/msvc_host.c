/* SPDX-License-Identifier: MIT */
/* A host built with Microsoft's conventions (clang-cl, lld-link) against
 * GetPanoVersionInfo.lib: it includes the header
 * as it stands and calls the exports directly. It uses no C runtime, only
 * three KERNEL32 functions, so that linking needs nothing but import
 * libraries. Prints "install path|QV numeric version|paste text". */
#include <GetPanoVersionInfo.h>

#if defined(_M_IX86)
#define HOST_CALL __stdcall
#else
#define HOST_CALL
#endif

__declspec(dllimport) void* HOST_CALL GetStdHandle(unsigned long which);
__declspec(dllimport) int HOST_CALL WriteFile(void* file, const void* bytes, unsigned long count,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void HOST_CALL ExitProcess(unsigned int code);

static void put(const char* text) {
  unsigned long length = 0;
  unsigned long written = 0;
  while (text[length] != '\0') ++length;
  /* STD_OUTPUT_HANDLE is (DWORD)-11. */
  WriteFile(GetStdHandle((unsigned long)-11), text, length, &written, 0);
}

void start(void) {
  char call[64];
  call[0] = '\0';
  PasteFunc("tqgetqvfileversion2", call);
  put(TQGetPanoInstallPath());
  put("|");
  put(TQGetQVFileVersion2());
  put("|");
  put(call);
  put("\n");
  ExitProcess(0);
}
