// SPDX-License-Identifier: MIT
#include "report.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "json_text.h"
#include "queries/export_catalogue.h"

namespace gpvi::panoinfo {
namespace {

// Turns query answers into a text table or hand-built JSON, returned as strings for the caller to
// write. StatusOf classifies an answer by its text alone, and both the table and the JSON rely on
// it. The JSON helpers append fragments in a fixed order, so each depends on what already stands
// in the output.
constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kReset = "\x1b[0m";

std::string_view StatusName(Status status) {
  switch (status) {
    case Status::Ok:
      return "ok";
    case Status::NoEntry:
      return "no-entry";
    case Status::Empty:
      return "empty";
  }
  return "ok";
}

// Starts with a comma, so another member must already stand in the open object.
void AppendResultMembers(std::string& out, std::string_view text) {
  out += R"(, "result": )";
  AppendJsonString(out, text);
  out += R"(, "status": ")";
  out += StatusName(StatusOf(text));
  out += '"';
  // Once parsed, an escaped stray byte 0xE9 and a genuine U+00E9 read the same; the hex member
  // keeps the original bytes recoverable.
  if (!IsValidUtf8(text)) {
    out += R"(, "result_hex": ")";
    out += HexBytes(text);
    out += '"';
  }
}

// Leaves the object open after a comma: the caller must add another member and the closing brace.
void AppendLibraryMember(std::string& out, std::string_view libraryPath) {
  out += "{\n  \"library\": ";
  AppendJsonString(out, libraryPath);
  out += ",\n";
}

}  // namespace

Status StatusOf(std::string_view text) {
  if (text.empty()) return Status::Empty;
  if (text == kNoWinIniEntry) return Status::NoEntry;
  return Status::Ok;
}

std::string Printable(std::string_view text) {
  static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string shown;
  shown.reserve(text.size());
  const auto escape = [&](std::uint8_t byte) {
    shown += "\\x";
    shown += kHex[byte >> 4U];
    shown += kHex[byte & 0x0FU];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    // At the last byte this is 0, outside 0x80 to 0x9F, so a trailing 0xC2 is not taken for half
    // of a C1 control.
    const std::uint8_t next = i + 1 < text.size() ? static_cast<std::uint8_t>(text[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      escape(byte);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      // U+0080 to U+009F: C1 controls, which some terminals act on (U+009B
      // opens a control sequence as ESC [ does).
      escape(byte);
      escape(next);
      // The second byte is already written: C2 9B shows as \xC2\x9B.
      ++i;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

std::string RenderTable(const std::vector<QueryResult>& results, bool marked) {
  std::size_t nameWidth = 5;  // "Query"
  for (const auto& result : results) nameWidth = std::max(nameWidth, result.entry->name.size());

  const auto pad = [](std::string& line, std::size_t width, std::size_t used) {
    // The widths are unsigned, so a text wider than its column must get zero blanks; a bare
    // subtraction would wrap to a huge count.
    line.append(width > used ? width - used : 0, ' ');
  };
  std::string out = " #  Query";
  // Five is the length of "Query". With a longest name of 12, nine blanks follow it, and Result
  // starts in the same column as the answers below.
  pad(out, nameWidth + 2, 5);
  out += "Result\n";
  for (const auto& result : results) {
    std::string line;
    const std::string ordinal = std::to_string(result.entry->ordinal);
    pad(line, 2, ordinal.size());
    line += ordinal;
    line += "  ";
    line += result.entry->name;
    const Status status = StatusOf(result.text);
    if (status == Status::Empty && !marked) {
      out += line + '\n';  // no trailing blanks for an empty answer
      continue;
    }
    pad(line, nameWidth + 2, result.entry->name.size());
    if (!marked || status == Status::Ok) {
      line += Printable(result.text);
    } else {
      line += kDim;
      // Only Empty and NoEntry get here, and a NoEntry text equals a fixed constant, so it needs
      // no Printable.
      line += status == Status::Empty ? "(empty)" : result.text;
      line += kReset;
    }
    out += line + '\n';
  }
  return out;
}

std::string RenderQueriesJson(std::string_view libraryPath,
                              const std::vector<QueryResult>& results) {
  std::string out;
  AppendLibraryMember(out, libraryPath);
  out += "  \"queries\": [";
  bool first = true;
  for (const auto& result : results) {
    // The separator goes before each element, which leaves no trailing comma; no results still
    // give a valid empty array.
    out += first ? "\n" : ",\n";
    first = false;
    out += "    {\"ordinal\": " + std::to_string(result.entry->ordinal) + ", \"name\": ";
    AppendJsonString(out, result.entry->name);
    AppendResultMembers(out, result.text);
    // Inserted unquoted because it is already a JSON object.
    if (!result.explainJson.empty()) out += R"(, "explain": )" + result.explainJson;
    out += '}';
  }
  out += "\n  ]\n}\n";
  return out;
}

std::string RenderPasteJson(std::string_view libraryPath, std::string_view name,
                            const std::optional<std::string>& callText) {
  std::string out;
  AppendLibraryMember(out, libraryPath);
  out += R"(  "paste": {"name": )";
  AppendJsonString(out, name);
  out += R"(, "call": )";
  // null means no match, which keeps it distinct from any string.
  if (callText) {
    AppendJsonString(out, *callText);
  } else {
    out += "null";
  }
  out += "}\n}\n";
  return out;
}

}  // namespace gpvi::panoinfo
