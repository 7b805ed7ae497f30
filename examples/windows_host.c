/* SPDX-License-Identifier: MIT */
/* A Windows host that loads GetPanoVersionInfo.dll at run time and prints
 * what its queries answer, one "name: text" line each, then a paste text:
 *
 *   windows_host [QUERY...]   (by default the install path and Pano's version)
 *
 * Build with MinGW-w64, for either width (the DLL must be of the same one):
 *   i686-w64-mingw32-gcc -Wall -Wextra windows_host.c -o windows_host.exe
 *
 * The trap: LoadLibrary("GetPanoVersionInfo.dll"), a bare name, loads the
 * first file of that name in the DLL search order: the program's folder, the
 * system folders, the current folder, then every folder on PATH. When the
 * DLL is not beside the program, a copy in any of those folders is loaded in
 * its place, one planted there included. This host names the DLL by its full
 * path, in the folder of its own .exe, so it loads that file or none. The
 * path is asked and passed in UTF-16: in the ANSI functions a folder name
 * that the code page cannot spell becomes '?' and names no folder. */
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

/* On 32-bit Windows every export is __stdcall (WINAPI): PasteFunc pops its
 * own 8 bytes of arguments, so it must be called through such a pointer. */
typedef const char*(WINAPI* Query)(void);
typedef int(WINAPI* Paste)(const char* name, char* output);

static HMODULE LoadBesideThisProgram(const wchar_t* file) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return NULL; /* failed, or cut short */
  wchar_t* folderEnd = wcsrchr(path, L'\\');
  if (folderEnd == NULL || (size_t)(folderEnd + 1 - path) + wcslen(file) >= MAX_PATH) return NULL;
  wcscpy(folderEnd + 1, file);
  return LoadLibraryW(path);
}

/* GetProcAddress returns FARPROC; going through a function type of no
 * parameters tells the compiler the cast to the real type is meant. */
typedef void (*AnyFunction)(void);
static AnyFunction Export(HMODULE library, const char* name) {
  return (AnyFunction)GetProcAddress(library, name);
}

int main(int argc, char** argv) {
  HMODULE library = LoadBesideThisProgram(L"GetPanoVersionInfo.dll");
  if (library == NULL) {
    fprintf(stderr, "windows_host: no GetPanoVersionInfo.dll beside this program (error %lu)\n",
            GetLastError());
    return 1;
  }

  /* The texts are in the ANSI code page, and printf writes their bytes as
   * they are; a console shows bytes in its own code page (the OEM one, 437
   * or 850 in the West), so "Größe" would show as "Gr÷▀e" without this. */
  const UINT consoleCodePage = GetConsoleOutputCP();
  SetConsoleOutputCP(GetACP());

  static const char* const defaults[] = {"TQGetPanoInstallPath", "TQGetPanoFileVersion2"};
  const char* const* names = argc > 1 ? (const char* const*)argv + 1 : defaults;
  const int count = argc > 1 ? argc - 1 : (int)(sizeof defaults / sizeof defaults[0]);
  int status = 0;
  for (int i = 0; i < count; ++i) {
    /* Only the queries take no argument: never call PasteFunc as one. */
    Query query = strncmp(names[i], "TQGet", 5) == 0 ? (Query)Export(library, names[i]) : NULL;
    if (query == NULL) {
      fprintf(stderr, "windows_host: %s is not a query of the library\n", names[i]);
      status = 1;
      continue;
    }
    /* The text belongs to the library: copy it before calling this query
     * again. Failure is told in the text, as "No Win.ini entry found". */
    printf("%s: %s\n", names[i], query());
  }

  Paste paste = (Paste)Export(library, "PasteFunc");
  char call[32] = ""; /* the name's length plus 4 bytes: at most 30 */
  if (paste != NULL) paste("tqgetpanofileversion2", call);
  printf("paste text: %s\n", call);

  if (consoleCodePage != 0) SetConsoleOutputCP(consoleCodePage);
  FreeLibrary(library);
  return status;
}
