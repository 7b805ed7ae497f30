/*
 * GetPanoVersionInfo: version information about an installed Pano, QV and
 * Forge, read from Win.ini and the programs' version resources.
 *
 * Every query takes no argument and returns a zero-terminated 8-bit text that
 * the library owns: never NULL, valid until the next call of the same
 * function. Failure is told by the text: "No Win.ini entry found" when the
 * program file's version data can't be read, the empty text when the item is
 * empty and Win.ini gives no fallback.
 *
 * On 32-bit Windows every export is __stdcall (WINAPI) and exported without
 * decoration; elsewhere there is one calling convention.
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

/* Writes "<name>();" into output when name is one of the query functions
 * below (letter case ignored, copied as passed); output needs room for the
 * name's length plus 4 bytes. Leaves output untouched otherwise. Returns 0. */
GPVI_API int GPVI_CALL PasteFunc(const char* name, char* output);

/* The install directory as Win.ini holds it (at most 130 characters). */
GPVI_API const char* GPVI_CALL TQGetPanoInstallPath(void);

/* Pano.exe */
GPVI_API const char* GPVI_CALL TQGetPanoComments(void);
GPVI_API const char* GPVI_CALL TQGetPanoCompanyName(void);
GPVI_API const char* GPVI_CALL TQGetPanoFileDescription(void);
GPVI_API const char* GPVI_CALL TQGetPanoFileVersion1(void);
/* The numeric file version, "a.b.c.d". */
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

/* The product version followed at once by the file version. */
GPVI_API const char* GPVI_CALL TQGetQVK3AboutVersion(void);
GPVI_API const char* GPVI_CALL TQGetForgeK3AboutVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* GET_PANO_VERSION_INFO_H */
