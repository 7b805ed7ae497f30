// SPDX-License-Identifier: MIT
#include "stack_use.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "library/first_call_stack.h"
#include "queries/export_catalogue.h"

namespace gpvi::bench {
namespace {

// Prints a table with a row per export and a column per setting, then the largest figure of each
// kind. A setting is a Win.ini path and perhaps a Wine prefix, put into the environment just
// before each measured call. The environment belongs to the whole process, so the cells are
// measured one at a time.
struct Setting {
  std::string name;
  std::string winIni;
  std::string winePrefix;  // empty: unset
};

std::vector<Setting> Settings(const Fixtures& fixtures) {
  std::vector<Setting> settings = {
      {"100KiB/ini3", fixtures.Ini(FileKind::Small, 3).path.string(), ""},
      {"drive-c/ini3", fixtures.DriveIni().path.string(), fixtures.WinePrefix().string()},
      {"100KiB/ini10000", fixtures.Ini(FileKind::Small, 10000).path.string(), ""},
  };
  if (fixtures.Has(FileKind::WineModule)) {
    settings.push_back(
        {"wine-module/ini3", fixtures.Ini(FileKind::WineModule, 3).path.string(), ""});
  }
  return settings;
}

// Clears WINEPREFIX when the setting has none: 100KiB/ini10000 comes right after drive-c/ini3 and
// would otherwise inherit its prefix. The last setting stays in force after the table is printed.
void Use(const Setting& setting) {
  setenv("WININI", setting.winIni.c_str(), 1);
  if (setting.winePrefix.empty()) {
    unsetenv("WINEPREFIX");
  } else {
    setenv("WINEPREFIX", setting.winePrefix.c_str(), 1);
  }
}

}  // namespace

bool PrintStackUse(const Fixtures& fixtures) {
  const std::vector<Setting> settings = Settings(fixtures);
  std::printf("%-28s %-13s", "export", "kind");
  for (const Setting& setting : settings) std::printf(" %16s", setting.name.c_str());
  std::printf("\n");
  std::map<std::string, std::size_t> largest;
  bool allAnswered = true;
  for (const ExportEntry& entry : kExportCatalogue) {
    std::printf("%-28s %-13s", std::string(entry.name).c_str(), test::ExportKindLabel(entry.kind));
    for (const Setting& setting : settings) {
      Use(setting);
      const test::FirstCall call = test::FirstCallOnFreshThread(entry.name);
      // A failed cell still fills its 16 columns and the row goes on, but it adds nothing to the
      // largest figures.
      if (!call.ran || call.answer == "No Win.ini entry found") {
        std::printf(" %16s", call.ran ? "no answer" : "no thread");
        allAnswered = false;
        continue;
      }
      std::printf(" %16zu", call.stackBytes);
      // A kind's first figure is compared with the zero that operator[] creates.
      std::size_t& most = largest[test::ExportKindLabel(entry.kind)];
      most = std::max(most, call.stackBytes);
    }
    std::printf("\n");
  }
  std::printf("largest per kind:");
  for (const auto& [kind, bytes] : largest) std::printf(" %s %zu;", kind.c_str(), bytes);
  std::printf("\n");
  return allAnswered;
}

}  // namespace gpvi::bench
