/* SPDX-License-Identifier: MIT */
/* A host that loads GetPanoVersionInfo at run time, as hosts on Windows do
 * with LoadLibrary and GetProcAddress. Build: cc host.c -o host -ldl */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef const char* (*Query)(void);
typedef int (*Paste)(const char* name, char* output);

int main(void) {
  void* library = dlopen("libGetPanoVersionInfo.so.1", RTLD_NOW);
  if (library == NULL) {
    fprintf(stderr, "host: %s\n", dlerror());
    return 1;
  }

  /* dlsym returns void*; copying it is how POSIX turns it into a function. */
  Query installPath;
  Query panoVersion;
  Paste paste;
  void* symbol = dlsym(library, "TQGetPanoInstallPath");
  memcpy(&installPath, &symbol, sizeof symbol);
  symbol = dlsym(library, "TQGetPanoFileVersion2");
  memcpy(&panoVersion, &symbol, sizeof symbol);
  symbol = dlsym(library, "PasteFunc");
  memcpy(&paste, &symbol, sizeof symbol);
  if (installPath == NULL || panoVersion == NULL || paste == NULL) {
    fprintf(stderr, "host: not the GetPanoVersionInfo library\n");
    dlclose(library);
    return 1;
  }

  /* The texts belong to the library: copy one before calling that export
   * again. Failure is in-band, as "No Win.ini entry found" or "". */
  printf("installed in %s\n", installPath());
  printf("Pano.exe version %s\n", panoVersion());

  char call[64] = "";
  paste("tqgetpanofileversion2", call); /* returns 0 either way */
  printf("paste text: %s\n", call[0] != '\0' ? call : "(no such query)");

  dlclose(library);
  return 0;
}
