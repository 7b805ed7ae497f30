// SPDX-License-Identifier: MIT
// Writes the export lists made from the catalogue, which are kept in the
// tree so that a cross build needs no program run on the build machine: the
// module definition (GetPanoVersionInfo.def), the Linux linker version script
// (GetPanoVersionInfo.map) and the Debian symbols file (cmake/debian/symbols).
// A test compares each with what this tool writes; after a change to the
// catalogue, write them again:
//   catalogue_tool --def > GetPanoVersionInfo.def
//   catalogue_tool --version-script > GetPanoVersionInfo.map
//   catalogue_tool --debian-symbols > cmake/debian/symbols
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "queries/export_catalogue.h"

namespace {

void PrintVersionScript() {
  std::puts("{\n  global:");
  for (const auto& entry : gpvi::kExportCatalogue) {
    std::printf("    %.*s;\n", static_cast<int>(entry.name.size()), entry.name.data());
  }
  std::puts("  local:\n    *;\n};");
}

void PrintModuleDefinition() {
  std::puts("LIBRARY \"GetPanoVersionInfo.dll\"\nEXPORTS");
  for (const auto& entry : gpvi::kExportCatalogue) {
    std::printf("    %.*s @%d\n", static_cast<int>(entry.name.size()), entry.name.data(),
                entry.ordinal);
  }
}

// The library's SONAME major version and the packages named after it.
void PrintDebianSymbols() {
  std::printf("libGetPanoVersionInfo.so.%d libgetpanoversioninfo%d #MINVER#\n", GPVI_SOVERSION,
              GPVI_SOVERSION);
  std::puts("* Build-Depends-Package: libgetpanoversioninfo-dev");
  // dpkg-gensymbols keeps its lists in byte order.
  auto entries = gpvi::kExportCatalogue;
  std::ranges::sort(entries, {}, &gpvi::ExportEntry::name);
  for (const auto& entry : entries) {
    std::printf(" %.*s@Base %.*s\n", static_cast<int>(entry.name.size()), entry.name.data(),
                static_cast<int>(entry.since.size()), entry.since.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version-script") == 0) {
    PrintVersionScript();
  } else if (argc == 2 && std::strcmp(argv[1], "--def") == 0) {
    PrintModuleDefinition();
  } else if (argc == 2 && std::strcmp(argv[1], "--debian-symbols") == 0) {
    PrintDebianSymbols();
  } else {
    (void)std::fputs("usage: catalogue_tool --version-script | --def | --debian-symbols\n", stderr);
    return 2;
  }
  return 0;
}
