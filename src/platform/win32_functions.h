// Stand-ins for the Windows functions the library calls, with the Windows
// signatures. They are internal to the library: the Linux build exports none
// of them. Like the Windows functions, each reports failure by its result and
// never throws.
#pragma once

#include "platform/win32_types.h"

// Profile: reads Win.ini afresh on every call (profile/).
DWORD GetProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultText,
                        LPSTR returned, DWORD size) noexcept;

// Version resources of PE files (version/). File names are Windows names,
// found in the Wine prefix as module/resolve_name.h describes.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) noexcept;
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD length,
                         LPVOID data) noexcept;
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer,
                    PUINT length) noexcept;

// 8-bit text functions (text/). The 8-bit code page here is UTF-8.
#define CP_UTF8 65001
UINT GetACP() noexcept;
int lstrcmpiA(LPCSTR first, LPCSTR second) noexcept;
LPSTR lstrcpyA(LPSTR destination, LPCSTR source) noexcept;
LPSTR lstrcatA(LPSTR destination, LPCSTR source) noexcept;
