// SPDX-License-Identifier: MIT
// Stand-ins for the Windows functions the library calls, with the Windows
// signatures. They are internal to the library: the Linux build exports none
// of them. Like the Windows functions, each reports failure by its result and
// never throws.
//
// Their 8-bit texts are UTF-8. A size argument counts bytes as Windows
// counts them, in the ANSI code page Wine gives this user (the environment's
// locale): a text is cut where Windows cuts it, at the same character, and
// its UTF-8 form may take up to three times as many bytes. The buffer of a
// size N holds AnsiRoom(N) bytes (platform/text/bounded_text.h), which is N
// for a text of ASCII alone.
#pragma once

#include "platform/win32_types.h"

// The calling thread's last-error code.
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812
DWORD GetLastError() noexcept;
void SetLastError(DWORD code) noexcept;

// Profile: reads Win.ini afresh on every call (profile/). `returned` holds
// AnsiRoom(size) bytes; the text, cut to size - 1 bytes of the ANSI code
// page, is written in UTF-8 and terminated, and the count is its bytes here.
// Sets the last error as Windows' does: 0 once the file was read, found or
// not; 2 or 3 when the file or its folder is missing, 5 for a folder, 87 for
// a FIFO.
DWORD GetProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultText,
                        LPSTR returned, DWORD size) noexcept;

// Version resources of PE files (version/). File names are Windows names,
// found in the Wine prefix as module/resolve_name.h describes. The size and
// data calls set the last error as Windows' do: 0 on success; 2, 3 or 5
// when the file is missing, its folder is missing or it cannot be read (a
// folder); 1812 for any file without a readable version resource.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) noexcept;
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD length,
                         LPVOID data) noexcept;
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer,
                    PUINT length) noexcept;

// 8-bit text functions (text/). The 8-bit code page here is UTF-8, what
// GetACP answers; the user's ANSI code page, which Windows counts sizes
// in, is text/ansi_code_page.h's ChooseAnsiCodePage.
#define CP_UTF8 65001
UINT GetACP() noexcept;
int lstrcmpiA(LPCSTR first, LPCSTR second) noexcept;
LPSTR lstrcpyA(LPSTR destination, LPCSTR source) noexcept;
LPSTR lstrcatA(LPSTR destination, LPCSTR source) noexcept;
