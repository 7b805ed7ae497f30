// SPDX-License-Identifier: MIT
// A stand-in for GetPanoVersionInfo with known, hostile answers: one export
// per query of the catalogue. Built whole and, with PANOINFO_STUB_PARTIAL,
// as a library that lacks most exports.
#include <cstring>

#include "queries/export_catalogue.h"
#include "stub_texts.h"

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef PANOINFO_STUB_PARTIAL
STUB_EXPORT const char* TQGetPanoInstallPath() { return "partial"; }
#else
// Every kind but PasteFunc's is a query without arguments.
#define STUB_KIND_Paste(name)
#define STUB_KIND_QUERY(name) \
  STUB_EXPORT const char* name() { return gpvi::test::StubTextFor(#name).data(); }
#define STUB_KIND_InstallPath(name) STUB_KIND_QUERY(name)
#define STUB_KIND_StringField(name) STUB_KIND_QUERY(name)
#define STUB_KIND_Numeric(name) STUB_KIND_QUERY(name)
#define STUB_KIND_AboutVersion(name) STUB_KIND_QUERY(name)
#define STUB_EXPORT_ENTRY(ordinal, name, target, kind, key, since) STUB_KIND_##kind(name)
GPVI_EXPORT_CATALOGUE(STUB_EXPORT_ENTRY)

STUB_EXPORT int PasteFunc(const char* name, char* output) {
  if (std::strcmp(name, "stub") == 0) std::strcpy(output, "stub();");
  return 0;
}
#endif
