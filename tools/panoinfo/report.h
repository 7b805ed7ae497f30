// SPDX-License-Identifier: MIT
// How panoinfo shows what the library answered: plain lines, the aligned
// table of --all, or one JSON object.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "queries/export_catalogue.h"

namespace gpvi::panoinfo {

struct QueryResult {
  const ExportEntry* entry = nullptr;
  std::string text;
  std::string explainJson;  // --explain: the "explain" object; empty without
};

// The fixed failure texts every query shares, told apart from real answers.
enum class Status { Ok, NoEntry, Empty };
Status StatusOf(std::string_view text);

// Control characters (and DEL) as \xNN, so that bytes from a version
// resource can't move the cursor or recolour a terminal.
std::string Printable(std::string_view text);

// One aligned line per query: ordinal, name, result. With `marked`, failure
// texts are dimmed and the empty text reads "(empty)".
std::string RenderTable(const std::vector<QueryResult>& results, bool marked);

std::string RenderQueriesJson(std::string_view libraryPath,
                              const std::vector<QueryResult>& results);

// `callText` is nullopt when PasteFunc matched nothing.
std::string RenderPasteJson(std::string_view libraryPath, std::string_view name,
                            const std::optional<std::string>& callText);

}  // namespace gpvi::panoinfo
