#include "stack_use.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "library/loaded_library.h"
#include "queries/export_catalogue.h"
#include "support/stack_depth.h"

namespace gpvi::bench {
namespace {

using test::LoadedLibrary;

// The thread each call runs on: room for the paint and far more.
constexpr std::size_t kThreadStack = std::size_t{512} * 1024;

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
    settings.push_back({"wine-module/ini3", fixtures.Ini(FileKind::WineModule, 3).path.string(), ""});
  }
  return settings;
}

void Use(const Setting& setting) {
  setenv("WININI", setting.winIni.c_str(), 1);
  if (setting.winePrefix.empty()) {
    unsetenv("WINEPREFIX");
  } else {
    setenv("WINEPREFIX", setting.winePrefix.c_str(), 1);
  }
}

const char* KindLabel(ExportKind kind) {
  switch (kind) {
    case ExportKind::Paste:
      return "paste";
    case ExportKind::InstallPath:
      return "install path";
    case ExportKind::StringField:
      return "string";
    case ExportKind::Numeric:
      return "numeric";
    case ExportKind::AboutVersion:
      return "about";
  }
  return "";
}

// The stack one first call on a fresh thread takes; its answer in `answer`.
std::optional<std::size_t> FirstCallStack(const ExportEntry& entry, std::string& answer) {
  const LoadedLibrary& library = LoadedLibrary::Get();
  std::size_t bytes = 0;
  bool ran = false;
  if (entry.kind == ExportKind::Paste) {
    const auto paste = library.Paste();
    char output[64] = {};
    ran = test::RunOnThreadWith(kThreadStack, [&] {
      bytes = test::StackBytesOf([&] { paste("TQGetPanoCompanyName", output); });
    });
    answer = output;
  } else {
    const auto query = library.Query(std::string(entry.name));
    const char* text = nullptr;
    ran = test::RunOnThreadWith(kThreadStack,
                                [&] { bytes = test::StackBytesOf([&] { text = query(); }); });
    answer = text != nullptr ? text : "";
  }
  if (!ran) return std::nullopt;
  return bytes;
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
    std::printf("%-28s %-13s", std::string(entry.name).c_str(), KindLabel(entry.kind));
    for (const Setting& setting : settings) {
      Use(setting);
      std::string answer;
      const auto bytes = FirstCallStack(entry, answer);
      if (!bytes || answer == "No Win.ini entry found") {
        std::printf(" %16s", bytes ? "no answer" : "no thread");
        allAnswered = false;
        continue;
      }
      std::printf(" %16zu", *bytes);
      std::size_t& most = largest[KindLabel(entry.kind)];
      most = std::max(most, *bytes);
    }
    std::printf("\n");
  }
  std::printf("largest per kind:");
  for (const auto& [kind, bytes] : largest) std::printf(" %s %zu;", kind.c_str(), bytes);
  std::printf("\n");
  return allAnswered;
}

}  // namespace gpvi::bench
