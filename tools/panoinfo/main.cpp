// SPDX-License-Identifier: MIT
// panoinfo: shows what libGetPanoVersionInfo answers on this machine, loading
// it the way a host does.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "command_line.h"
#include "exit_codes.h"
#include "explain.h"
#include "host_platform.h"
#include "report.h"

#ifndef GPVI_VERSION
#define GPVI_VERSION "unknown"
#endif

namespace {

using gpvi::panoinfo::Options;

// One line whatever the message quotes: names, paths and loader errors come
// from outside and may hold line ends or terminal controls.
int Error(int exitCode, const std::string& message) {
  static_cast<void>(
      std::fprintf(stderr, "panoinfo: %s\n", gpvi::panoinfo::Printable(message).c_str()));
  return exitCode;
}

int Write(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
      std::fflush(stdout) != 0) {
    return Error(gpvi::panoinfo::kExitOutput, "cannot write the output");
  }
  return gpvi::panoinfo::kExitOk;
}

bool UseMarks(gpvi::panoinfo::ColorWhen when) {
  using gpvi::panoinfo::ColorWhen;
  if (when != ColorWhen::Auto) return when == ColorWhen::Always;
  const char* term = std::getenv("TERM");
  const char* noColor = std::getenv("NO_COLOR");
  const bool dumb = term != nullptr && std::string(term) == "dumb";
  const bool refused = noColor != nullptr && *noColor != '\0';
  return gpvi::panoinfo::StandardOutputIsTerminal() && !dumb && !refused &&
         gpvi::panoinfo::EnableTerminalMarks();
}

std::string ChooseLibrary(const Options& options) {
  if (options.libraryPath) return *options.libraryPath;
  return gpvi::panoinfo::DefaultLibraryPath();
}

int RunPaste(const Options& options, const gpvi::panoinfo::QueryLibrary& library) {
  const auto paste = library.Paste();
  if (paste == nullptr) {
    return Error(gpvi::panoinfo::kExitMissingExport, "the library has no export PasteFunc");
  }
  // PasteFunc needs the name's length plus "();" and the terminator; it
  // leaves the buffer untouched on a miss, so a cleared buffer tells a miss.
  std::vector<char> buffer(options.pasteName.size() + 4, '\0');
  paste(options.pasteName.c_str(), buffer.data());
  std::optional<std::string> call;
  if (buffer[0] != '\0') call = std::string(buffer.data());

  int status = gpvi::panoinfo::kExitOk;
  if (options.json) {
    status = Write(gpvi::panoinfo::RenderPasteJson(library.LoadedPath(), options.pasteName, call));
  } else if (call) {
    status = Write(*call + "\n");
  }
  if (!call && status == gpvi::panoinfo::kExitOk) {
    return Error(gpvi::panoinfo::kExitNoPasteMatch,
                 "'" + options.pasteName + "' matches no query");
  }
  return status;
}

// Each query's name and answer, then the cause and the road, one step a line.
std::string RenderExplained(const std::vector<gpvi::panoinfo::QueryResult>& results,
                            const std::vector<gpvi::panoinfo::Explanation>& explanations) {
  std::string out;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const auto& result = results[i];
    const auto& explanation = explanations[i];
    // Appended piece by piece: one long chain of + trips a false -Wrestrict
    // in GCC 12's MinGW build.
    out += '#';
    out += std::to_string(result.entry->ordinal);
    out += ' ';
    out += result.entry->name;
    out += ": ";
    out += gpvi::panoinfo::Printable(gpvi::panoinfo::QuotedText(result.text));
    out += '\n';
    out += gpvi::panoinfo::RenderExplanationText(explanation, "  ");
    if (explanation.result != result.text) {
      out += "  note: run again to be explained, the query answered " +
             gpvi::panoinfo::Printable(gpvi::panoinfo::QuotedText(explanation.result)) +
             ": Win.ini or the file changed in between\n";
    }
  }
  return out;
}

// The answers as asked: JSON, explained, the table, or one text a line.
std::string RenderResults(const Options& options,
                          const std::vector<gpvi::panoinfo::QueryResult>& results,
                          const std::vector<gpvi::panoinfo::Explanation>& explanations,
                          const gpvi::panoinfo::QueryLibrary& library) {
  if (options.json) return gpvi::panoinfo::RenderQueriesJson(library.LoadedPath(), results);
  if (options.explain) return RenderExplained(results, explanations);
  if (options.action == gpvi::panoinfo::Action::All) {
    return gpvi::panoinfo::RenderTable(results, UseMarks(options.color));
  }
  const bool terminal = gpvi::panoinfo::StandardOutputIsTerminal();
  std::string out;
  for (const auto& result : results) {
    out += terminal ? gpvi::panoinfo::Printable(result.text) : result.text;
    out += '\n';
  }
  return out;
}

int RunQueries(const Options& options, const gpvi::panoinfo::QueryLibrary& library) {
  std::vector<const gpvi::ExportEntry*> entries = options.queries;
  if (options.action == gpvi::panoinfo::Action::All) {
    entries.clear();
    for (const auto& entry : gpvi::kExportCatalogue) {
      if (entry.kind != gpvi::ExportKind::Paste) entries.push_back(&entry);
    }
  }
  // Every export is looked up before any is called, so a library that lacks
  // one fails cleanly without half an answer.
  std::vector<gpvi::panoinfo::QueryFunction> functions;
  for (const auto* entry : entries) {
    const auto function = library.Query(std::string(entry->name));
    if (function == nullptr) {
      return Error(gpvi::panoinfo::kExitMissingExport,
                   "the library has no export " + std::string(entry->name));
    }
    functions.push_back(function);
  }
  std::vector<gpvi::panoinfo::QueryResult> results;
  std::vector<gpvi::panoinfo::Explanation> explanations;
  bool noEntry = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const char* text = functions[i]();
    results.push_back({entries[i], text != nullptr ? text : "", {}});
    noEntry = noEntry || gpvi::panoinfo::StatusOf(results.back().text) ==
                             gpvi::panoinfo::Status::NoEntry;
    if (options.explain) {
      explanations.push_back(gpvi::panoinfo::ExplainQuery(*entries[i]));
      gpvi::panoinfo::AppendExplanationJson(results.back().explainJson, explanations.back());
    }
  }

  const int written = Write(RenderResults(options, results, explanations, library));
  if (written != gpvi::panoinfo::kExitOk) return written;
  return noEntry ? gpvi::panoinfo::kExitNoWinIniEntry : gpvi::panoinfo::kExitOk;
}

// Hands the library the Win.ini and the Wine prefix asked for.
bool SetWineFiles(const Options& options) {
  if (options.iniFile && !gpvi::panoinfo::SetLibraryVariable("WININI", *options.iniFile)) {
    return false;
  }
  const char* named = std::getenv("WINEPREFIX");
  const bool environmentNamesPrefix = named != nullptr && *named != '\0';
  const auto prefix = gpvi::panoinfo::ChosenWinePrefix(options, environmentNamesPrefix);
  return !prefix || gpvi::panoinfo::SetLibraryVariable("WINEPREFIX", *prefix);
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  gpvi::panoinfo::PrepareStandardOutput();
  const auto& platform = gpvi::panoinfo::ThisHostPlatform();
  const auto parsed = gpvi::panoinfo::ParseCommandLine(arguments, platform);
  if (parsed.exitCode != 0) return Error(parsed.exitCode, parsed.error);
  const Options& options = parsed.options;

  switch (options.action) {
    case gpvi::panoinfo::Action::Help:
      return Write(gpvi::panoinfo::HelpText(platform));
    case gpvi::panoinfo::Action::Version:
      return Write(std::string("panoinfo ") + GPVI_VERSION + "\n");
    default:
      break;
  }

  // The library reads WININI and WINEPREFIX on every call; they are set
  // before loading so that nothing it does at load time could see others.
  if (!SetWineFiles(options)) {
    return Error(gpvi::panoinfo::kExitUsage, "cannot set WININI or WINEPREFIX");
  }

  const std::string libraryPath = ChooseLibrary(options);
  std::string loadError;
  const auto library = gpvi::panoinfo::QueryLibrary::Open(libraryPath, loadError);
  if (!library) {
    return Error(gpvi::panoinfo::kExitLibraryLoad, "cannot load the library: " + loadError +
                 (options.libraryPath ? "" : " (give its path with --library PATH)"));
  }
  if (options.action == gpvi::panoinfo::Action::Paste) return RunPaste(options, *library);
  return RunQueries(options, *library);
}
