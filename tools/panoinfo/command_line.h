// SPDX-License-Identifier: MIT
// What panoinfo was asked to do, read from its arguments.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "queries/export_catalogue.h"

namespace gpvi::panoinfo {

enum class Action { Help, Version, Queries, All, Paste };
enum class ColorWhen { Auto, Always, Never };

struct Options {
  Action action = Action::Help;
  std::vector<const ExportEntry*> queries;  // Action::Queries, in the order given
  std::string pasteName;                    // Action::Paste
  std::optional<std::string> iniFile;     // --ini
  std::optional<std::string> winePrefix;  // --prefix
  std::optional<std::string> libraryPath;
  bool json = false;
  bool explain = false;  // the road of each query and the cause of its answer
  ColorWhen color = ColorWhen::Auto;
};

struct ParseOutcome {
  Options options;
  int exitCode = 0;   // non-zero: `error` says why
  std::string error;  // one line, without the program name
};

// What differs between the Linux and the Windows panoinfo, as far as the
// command line and --help are concerned.
struct HostPlatform {
  // --ini and --prefix: the library reads Win.ini and the drives of a Wine
  // prefix, which panoinfo can name for it.
  bool offersWineOptions = true;
  std::string_view loadingSummary;     // --help's lines on how the library is loaded
  std::string_view libraryOptionHelp;  // --help's lines for --library
  std::string_view environmentHelp;    // --help's lines on the variables read
};

ParseOutcome ParseCommandLine(std::span<const char* const> arguments,
                              const HostPlatform& platform);

// The queries are every export of the catalogue but PasteFunc.
constexpr bool IsQuery(const ExportEntry& entry) { return entry.kind != ExportKind::Paste; }

inline constexpr std::size_t kQueryCount = [] {
  std::size_t count = 0;
  for (const auto& entry : kExportCatalogue) count += IsQuery(entry) ? 1 : 0;
  return count;
}();

// The span of the queries' ordinals, "first-last", for messages and --help.
std::string QueryOrdinalRange();

// The catalogue entry of a query, by name without regard to letter case or
// by "#N"; nullptr when there is none.
const ExportEntry* FindQueryByName(std::string_view name);
const ExportEntry* FindQueryByOrdinal(std::string_view digits);

// The Wine prefix panoinfo hands the library: --prefix DIR; else, for
// --ini FILE when the environment names no prefix, the prefix FILE lies in
// when it is DIR/drive_c/windows/win.ini, so that C: is that prefix's C:
// too and not the one of $HOME/.wine. Nothing otherwise.
std::optional<std::string> ChosenWinePrefix(const Options& options,
                                            bool environmentNamesPrefix);

std::string HelpText(const HostPlatform& platform);

}  // namespace gpvi::panoinfo
