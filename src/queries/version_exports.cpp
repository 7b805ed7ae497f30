// The 23 exported version queries, one function each, made from the
// catalogue. Each owns its buffers; no two exports share one.
#include "GetPanoVersionInfo.h"
#include "queries/export_catalogue.h"
#include "queries/query_pipeline.h"

#define GPVI_EXPORT_Paste(ordinal, name)
#define GPVI_EXPORT_InstallPath(ordinal, name)
#define GPVI_EXPORT_VersionQuery(ordinal, name)                                     \
  extern "C" const char* GPVI_CALL name(void) {                                     \
    static gpvi::QueryBuffers buffers;                                              \
    return gpvi::RunVersionQuery(gpvi::kExportCatalogue[(ordinal) - 1], buffers); \
  }
#define GPVI_EXPORT_StringField GPVI_EXPORT_VersionQuery
#define GPVI_EXPORT_Numeric GPVI_EXPORT_VersionQuery
#define GPVI_EXPORT_AboutVersion GPVI_EXPORT_VersionQuery

#define GPVI_EXPORT(ordinal, name, target, kind, key) GPVI_EXPORT_##kind(ordinal, name)
GPVI_EXPORT_CATALOGUE(GPVI_EXPORT)
