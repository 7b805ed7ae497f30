// Writes the export lists that the build and the tests derive from the
// catalogue: the Linux linker version script, the module definition text and
// the plain list of names.
#include <cstdio>
#include <cstring>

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

void PrintNames() {
  for (const auto& entry : gpvi::kExportCatalogue) {
    std::printf("%d %.*s\n", entry.ordinal, static_cast<int>(entry.name.size()),
                entry.name.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version-script") == 0) {
    PrintVersionScript();
  } else if (argc == 2 && std::strcmp(argv[1], "--def") == 0) {
    PrintModuleDefinition();
  } else if (argc == 2 && std::strcmp(argv[1], "--names") == 0) {
    PrintNames();
  } else {
    (void)std::fputs("usage: catalogue_tool --version-script | --def | --names\n", stderr);
    return 2;
  }
  return 0;
}
