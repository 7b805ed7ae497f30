/* SPDX-License-Identifier: MIT */
/*
 * GetPanoVersionInfo: version information about an installed Pano, QV and
 * Forge, read from Win.ini and the programs' version resources.
 *
 * The library finds the install directory in Win.ini (section "Quorvel
 * Install", key "InstallDirectory"), reads the version resource of the
 * program file a query names, and returns one item of it as text. Every call
 * reads Win.ini and the file afresh; nothing is cached, nothing is written,
 * and no code of the program files runs in the host.
 *
 * Where. On Windows, the Win.ini of the Windows directory. On Linux, the file
 * $WININI names, else $WINEPREFIX/drive_c/windows/win.ini, WINEPREFIX being
 * $HOME/.wine when unset; an install directory such as C:\Program Files\X
 * is looked for in that prefix's drives, as Wine finds it. Win.ini text
 * beyond ASCII that is not UTF-8 is read in the ANSI code page Wine takes
 * from LC_ALL, LC_CTYPE or LANG. The environment is read at every call.
 *
 * The texts. Every query takes no argument and returns a zero-terminated
 * 8-bit text in the library's static storage, one per export: never NULL,
 * read-only, not to be freed. It stays valid until the next call of the same
 * export (or until the library is unloaded); a caller that keeps it copies it
 * first.
 *
 * Threads. The library starts no thread and takes no lock. Calls of
 * different exports may run at the same time. Two calls of the same export
 * must not overlap: the second clears the first's storage while it works, so
 * threads that share an export get wrong answers (a false "No Win.ini entry
 * found" among them). Give each export one thread at a time, or a lock.
 *
 * Encoding. UTF-8 on Linux, always well-formed; the process's ANSI code page
 * on Windows.
 *
 * Sizes, in bytes, without the terminator. The install path: at most 130 on
 * Windows, counted in the code page's bytes. A version item: at most 259.
 * Longer texts are cut to fit. On Linux the same limits are counted as
 * Windows counts them: a text that Windows answers whole comes back whole,
 * one that Windows cuts is cut at the same character, and the UTF-8 takes up
 * to three times as many bytes, at most 390 and 777.
 *
 * Failure is told by the text alone; there are no error codes:
 *   "No Win.ini entry found"  the program file's version data can't be read,
 *                             whatever the cause (no Win.ini, no section or
 *                             key, no file, not a program, no or damaged
 *                             version resource); for TQGetPanoInstallPath,
 *                             Win.ini names no install directory.
 *   Win.ini's PNInfoString    the item is empty or missing and the install
 *                             section holds that key: its text, of the
 *                             install path's size, is returned instead.
 *   ""                        the item is empty or missing and there is no
 *                             PNInfoString (or it is exactly "FAILURE").
 *
 * Stack. A query needs at most 16 KiB of the calling thread's stack on Linux
 * (about 11 KiB measured). On Windows a version query took about 11 KiB
 * under Wine, Windows' own functions included, of which the DLL's own
 * frames are about 9.5 KiB; the install path query about 3.5 KiB.
 *
 * On 32-bit Windows every export is __stdcall (WINAPI) and exported without
 * decoration; elsewhere there is one calling convention. Ordinals: PasteFunc
 * 1, then the queries in the order below, 2 to 25.
 */
#ifndef GET_PANO_VERSION_INFO_H
#define GET_PANO_VERSION_INFO_H

#if defined(_WIN32)
#define GPVI_CALL __stdcall
/* The library's module definition names its exports, undecorated. */
#if defined(GPVI_BUILDING_LIBRARY)
#define GPVI_API
#else
#define GPVI_API __declspec(dllimport)
#endif
#else
#define GPVI_CALL
#if defined(GPVI_BUILDING_LIBRARY)
#define GPVI_API __attribute__((visibility("default")))
#else
#define GPVI_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The call text of a query, for a host that pastes it: when name is the
 * name of one of the 24 queries below, matched as a whole with ASCII letter
 * case ignored, writes name as passed followed by "();" and the terminator
 * into output, which needs room for strlen(name) + 4 bytes (at most 30).
 * Any other name leaves output untouched, byte for byte. A NULL output
 * writes nothing (on Windows the last error is then 87,
 * ERROR_INVALID_PARAMETER); a NULL name matches nothing. Returns 0 always:
 * only output shows whether a name matched. */
GPVI_API int GPVI_CALL PasteFunc(const char* name, char* output);

/* The install directory, as Win.ini's InstallDirectory holds it. */
GPVI_API const char* GPVI_CALL TQGetPanoInstallPath(void);

/* The version strings of Pano.exe, the item each name says. */
GPVI_API const char* GPVI_CALL TQGetPanoComments(void);
GPVI_API const char* GPVI_CALL TQGetPanoCompanyName(void);
GPVI_API const char* GPVI_CALL TQGetPanoFileDescription(void);
GPVI_API const char* GPVI_CALL TQGetPanoFileVersion1(void);
/* The file version of the fixed version record, "a.b.c.d" in decimal
 * (each part 0 to 65535); it need not agree with the FileVersion string. */
GPVI_API const char* GPVI_CALL TQGetPanoFileVersion2(void);
GPVI_API const char* GPVI_CALL TQGetPanoInternalName(void);
GPVI_API const char* GPVI_CALL TQGetPanoLegalCopyRight(void);
GPVI_API const char* GPVI_CALL TQGetPanoLegalTradeMarks(void);
GPVI_API const char* GPVI_CALL TQGetPanoOriginalFileName(void);
GPVI_API const char* GPVI_CALL TQGetPanoPrivateBuild(void);
GPVI_API const char* GPVI_CALL TQGetPanoProductName(void);
GPVI_API const char* GPVI_CALL TQGetPanoProductVersion(void);
GPVI_API const char* GPVI_CALL TQGetPanoSpecialBuild(void);

/* quorvel.exe */
GPVI_API const char* GPVI_CALL TQGetQVFileDescription(void);
GPVI_API const char* GPVI_CALL TQGetQVFileVersion1(void);
GPVI_API const char* GPVI_CALL TQGetQVFileVersion2(void);
GPVI_API const char* GPVI_CALL TQGetQVOriginalFileName(void);

/* fg.exe */
GPVI_API const char* GPVI_CALL TQGetForgeFileDescription(void);
GPVI_API const char* GPVI_CALL TQGetForgeFileVersion1(void);
GPVI_API const char* GPVI_CALL TQGetForgeFileVersion2(void);
GPVI_API const char* GPVI_CALL TQGetForgeOriginalFileName(void);

/* The ProductVersion string followed at once by the FileVersion string. */
GPVI_API const char* GPVI_CALL TQGetQVK3AboutVersion(void);
GPVI_API const char* GPVI_CALL TQGetForgeK3AboutVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* GET_PANO_VERSION_INFO_H */
