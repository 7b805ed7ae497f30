// The control for the planting test: a program that imports version.dll
// itself, run from the folder that holds the planted one. Its mark shows
// that the loader does take a version.dll from a program's folder here, so
// that its absence in planted_host means the library is safe, not that the
// trap is dead.
#include <windows.h>

#include <cstdio>

#include "fixture_files.h"
#include "trace_mark.h"

int main() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  DWORD unused = 0;
  // Bound at load time to whichever version.dll the loader found.
  const DWORD size = GetFileVersionInfoSizeA(self, &unused);
  const std::string mark = std::string(gpvi::trace::kFolder) + "\\planted_version";
  const bool planted = gpvi::wintest::FileExists(mark);
  std::printf("planted version.dll %s; GetFileVersionInfoSizeA answered %lu\n",
              planted ? "loaded" : "not loaded", static_cast<unsigned long>(size));
  gpvi::wintest::RemoveTree(gpvi::trace::kFolder);
  // The trap answers 0 for every file, this one's own resource included.
  return planted && size == 0 ? 0 : 1;
}
