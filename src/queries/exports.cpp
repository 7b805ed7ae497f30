// SPDX-License-Identifier: MIT
// The library's queries, one exported function each, made from the
// catalogue (PasteFunc is in host/), and the DLL entry point. Each query
// owns its buffers; no two share one.
#include "GetPanoVersionInfo.h"
#include "platform/win32.h"
#include "queries/export_catalogue.h"
#include "queries/query_pipeline.h"

#define GPVI_EXPORT_Paste(ordinal, name)
#define GPVI_EXPORT_Query(ordinal, name)                                                      \
  extern "C" const char* GPVI_CALL name(void) {                                               \
    static gpvi::QueryBuffers buffers;                                                        \
    return gpvi::RunQuery(gpvi::kExportCatalogue[(ordinal) - 1], buffers);                    \
  }
#define GPVI_EXPORT_InstallPath GPVI_EXPORT_Query
#define GPVI_EXPORT_StringField GPVI_EXPORT_Query
#define GPVI_EXPORT_Numeric GPVI_EXPORT_Query
#define GPVI_EXPORT_AboutVersion GPVI_EXPORT_Query

#define GPVI_EXPORT(ordinal, name, target, kind, key, since) GPVI_EXPORT_##kind(ordinal, name)
GPVI_EXPORT_CATALOGUE(GPVI_EXPORT)

#if defined(_WIN32)
// The DLL entry point accepts every notification and does no work, so that
// loading the library reads nothing and can never fail.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}
#endif
