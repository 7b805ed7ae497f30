/* A stand-in for GetPanoVersionInfo with known, hostile answers. Built whole
 * and, with PANOINFO_STUB_PARTIAL, as a library that lacks most exports. */
#include <string.h>

#include "stub_texts.h"

#define STUB_EXPORT __attribute__((visibility("default")))

#define STUB_QUERY(ordinal, name, text) \
  STUB_EXPORT const char* name(void) { return text; }

#ifdef PANOINFO_STUB_PARTIAL
STUB_QUERY(2, TQGetPanoInstallPath, "partial")
#else
PANOINFO_STUB_TEXTS(STUB_QUERY)

STUB_EXPORT int PasteFunc(const char* name, char* output) {
  if (strcmp(name, "stub") == 0) strcpy(output, "stub();");
  return 0;
}
#endif
