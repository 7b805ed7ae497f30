// SPDX-License-Identifier: MIT
// The paste-text callback: the call text of one of the library's queries.
#include "GetPanoVersionInfo.h"
#include "platform/win32.h"
#include "queries/export_catalogue.h"

extern "C" int GPVI_CALL PasteFunc(const char* name, char* output) {
  if (name == nullptr) return 0;
  for (const char* queryName : gpvi::kQueryNames) {
    if (lstrcmpiA(name, queryName) == 0) {
      // The host's own spelling, not the list's. A null `output` both
      // refuse, here as on Windows: nothing is written.
      lstrcpyA(output, name);
      lstrcatA(output, "();");
      return 0;
    }
  }
  return 0;
}
