// What panoinfo was asked to do, read from its arguments.
#pragma once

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
  std::optional<std::string> iniFile;
  std::optional<std::string> libraryPath;
  bool json = false;
  ColorWhen color = ColorWhen::Auto;
};

struct ParseOutcome {
  Options options;
  int exitCode = 0;   // non-zero: `error` says why
  std::string error;  // one line, without the program name
};

ParseOutcome ParseCommandLine(std::span<const char* const> arguments);

// The catalogue entry of a query (ordinals 2 to 25), by name without regard
// to letter case or by "#N"; nullptr when there is none.
const ExportEntry* FindQueryByName(std::string_view name);
const ExportEntry* FindQueryByOrdinal(std::string_view digits);

std::string HelpText();

}  // namespace gpvi::panoinfo
