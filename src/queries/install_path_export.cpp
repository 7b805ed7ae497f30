// The install directory, exactly as Win.ini holds it.
#include "GetPanoVersionInfo.h"
#include "queries/fixed_texts.h"
#include "settings/install_settings.h"

extern "C" const char* GPVI_CALL TQGetPanoInstallPath(void) {
  // Not cleared first: the profile read always leaves a terminated text.
  static char installPath[gpvi::kReadCapacity];  // NOLINT(modernize-avoid-c-arrays)
  gpvi::ReadInstallDirectory(gpvi::kNoWinIniEntry, installPath);
  return installPath;
}
