// SPDX-License-Identifier: MIT
#include "explain.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "explain_platform.h"
#include "json_text.h"
#include "platform/checked_cursor.h"
#include "platform/text/ascii_case.h"
#include "platform/trace.h"
#include "platform/version/version_block.h"
#include "platform/version_path.h"
#include "platform/win32.h"
#include "queries/query_pipeline.h"
#include "report.h"
#include "settings/install_settings.h"

namespace gpvi::panoinfo {
namespace {

using trace::ComponentMatch;
using trace::RowOf;

// Explains how a query came to its answer. ExplainQuery runs the query while a trace::Road records
// the reads and calls it makes, and RoadWriter then walks that road in the order of the query:
// Win.ini, the target file, the version functions, the version strings. Each stage adds a step,
// and the first stage that went wrong settles the cause, which later stages cannot replace. A step
// holds a sentence for people and fields whose values are already JSON, so the text and the JSON
// rendering both come from one list of steps.
std::string Quoted(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

// Pads with zeros to at least the given digits but does not cut a longer value: Hex(5, 2) is "05"
// and Hex(0x1234, 2) is "1234". The eight digits of a 32-bit value fit the buffer with room to
// spare.
std::string Hex(std::uint32_t value, int digits) {
  std::array<char, 16> text{};
  (void)std::snprintf(text.data(), text.size(), "%0*x", digits, value);
  return text.data();
}

// Encodes the value as a JSON string here, because AppendExplanationJson writes a field's value
// out unchanged. A field built by hand has to hold complete JSON too, such as "null" or a list.
StepField Text(std::string name, std::string_view value) {
  return {std::move(name), Quoted(value)};
}
StepField Number(std::string name, std::uint64_t value) {
  return {std::move(name), std::to_string(value)};
}
StepField Flag(std::string name, bool value) { return {std::move(name), value ? "true" : "false"}; }

// Gives "last error 2 (the file was not found)" for a code that ErrorMeaning knows and just "last
// error 5000" for one it does not.
std::string WithError(std::uint32_t code) {
  std::string text = "last error " + std::to_string(code);
  const std::string meaning = ErrorMeaning(code);
  if (!meaning.empty()) text += " (" + meaning + ")";
  return text;
}

std::string Shown(std::string_view text) { return QuotedText(text); }

// The ANSI code pages Wine gives its users, by the script they write.
struct CodePageName {
  unsigned codePage;
  std::string_view name;
};
// Serves the wording alone: a code page that is not listed is still reported, by its number
// without a script in brackets.
constexpr std::array kCodePageNames{
    CodePageName{874, "Thai"},        CodePageName{932, "Japanese"},
    CodePageName{936, "Simplified Chinese"}, CodePageName{949, "Korean"},
    CodePageName{950, "Traditional Chinese"}, CodePageName{1250, "Central European"},
    CodePageName{1251, "Cyrillic"},   CodePageName{1252, "Western"},
    CodePageName{1253, "Greek"},      CodePageName{1254, "Turkish"},
    CodePageName{1255, "Hebrew"},     CodePageName{1256, "Arabic"},
    CodePageName{1257, "Baltic"},     CodePageName{1258, "Vietnamese"},
    CodePageName{65001, "UTF-8"},
};

// "ANSI code page 1251 (Cyrillic), from LANG=ru_RU.UTF-8 (a locale this
// machine has)": the code page and where Wine, and so the library, took it.
std::string CodePageWords(const trace::CodePageRead& read) {
  std::string text = "ANSI code page " + std::to_string(read.codePage);
  for (const auto& row : kCodePageNames) {
    if (row.codePage == read.codePage) text += " (" + std::string(row.name) + ")";
  }
  if (read.variable.empty()) {
    return text + ", Wine's default: none of LC_ALL, LC_CTYPE and LANG is set";
  }
  return text + ", from " + read.variable + "=" + read.locale +
         (read.installed ? " (a locale this machine has)" : " (a locale this machine lacks)");
}

// The bytes as hex, a space between them, the first 32 of a longer text.
std::string HexBytes(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < 32; ++i) {
    // The cast to an unsigned byte comes first because char may be signed: the byte E9 would
    // otherwise widen to ffffffe9 instead of printing as e9.
    text += (i == 0 ? "" : " ") + Hex(static_cast<std::uint8_t>(bytes[i]), 2);
  }
  return bytes.size() > 32 ? text + " ..." : text;
}

// The form for the JSON field: unlike HexBytes it neither cuts nor spaces the bytes, so a program
// can get back the exact value.
std::string AllHex(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) text += Hex(static_cast<std::uint8_t>(c), 2);
  return text;
}

// "line N: ", or "found: " where the line is not known (Windows).
std::string AtLine(std::uint64_t line) {
  return line == 0 ? "found: " : "line " + std::to_string(line) + ": ";
}

// The value of a version string holds a text, not only its terminator.
bool HoldsText(ByteView block, std::string_view table, std::string_view key) {
  const std::string path =
      "\\" + std::string(kStringFileInfo) + "\\" + std::string(table) + "\\" + std::string(key);
  const auto node = version::FindNode(block, path);
  if (!node) return false;
  const ByteView text = version::TextValue(block, *node);
  // Looks at the first UTF-16 unit alone. A value without any bytes and one that starts with its
  // terminator both give 0 and count as holding no text.
  return text.U16(0).value_or(0) != 0;
}

// The string table other than `path`'s that holds its key: the near miss of
// a translation naming the wrong table. Read from the block the queries
// read, with the library's own node reader; the names in lower case, as
// the library writes the table it asks for.
std::optional<std::string> OtherTableHolding(ByteView block, const StringPath& path) {
  const auto tables = version::FindNode(block, "\\" + std::string(kStringFileInfo));
  if (!tables) return std::nullopt;
  // Goes through the string tables one after the other. A node that cannot be read ends the
  // search, since without its end the start of the next one is unknown; tables before it have been
  // tried by then.
  for (std::uint64_t at = tables->children; at < tables->end;) {
    const auto node = version::ReadNode(block, at, tables->end);
    if (!node) break;
    std::string name;
    // Table names are UTF-16, compared here as ASCII. A unit from 0x80 upwards becomes '?', so a
    // damaged name still gives a readable text and cannot pass for a table named in hex digits.
    for (std::uint64_t unit = node->key; unit + 2 <= node->keyEnd; unit += 2) {
      const auto code = block.U16(unit).value_or(0);
      name += code < 0x80 ? FoldAsciiCase(static_cast<char>(code)) : '?';
    }
    if (!EqualIgnoringAsciiCase(name, path.table) && HoldsText(block, name, path.key)) return name;
    // Nodes in a version resource start on 32-bit boundaries: after a node that ends at offset 94
    // the next one starts at 96.
    at = version::AlignUp4(node->end);
  }
  return std::nullopt;
}

// The walk that shows where a name was found or was lost: when nothing is
// found, the last reading that stopped at a missing component (a later
// reading may stop short of it).
const std::vector<trace::Component>* ShownWalk(const trace::NameRoad& name) {
  const std::vector<trace::Component>* shown = nullptr;
  const bool found = name.found && !name.found->empty();
  for (const auto& walk : name.walks) {
    // Empty walks are passed over because both calls of back() below need at least one component.
    // If all walks are empty, the result is null and the caller writes none.
    if (walk.empty()) continue;
    // If nothing was found, a walk that ended at a missing component gives way only to a later one
    // that ended so too. Of three walks ending missing, missing and as written, the second is
    // shown. If the name was found, the last walk is shown.
    if (found || shown == nullptr || walk.back().match == ComponentMatch::kMissing ||
        shown->back().match != ComponentMatch::kMissing) {
      shown = &walk;
    }
  }
  return shown;
}

// Turns the road into steps, noting the first that went wrong.
class RoadWriter {
 public:
  // Keeps a reference, so the road must outlive the writer. A writer serves one query: Write moves
  // the explanation out at its end.
  explicit RoadWriter(const trace::Road& road) : road_(road) {}

  // Follows the order in which the query depends on things: the install directory, the target
  // built from it, the file, the item in the file. The order matters because the first cause
  // settled is the one reported.
  Explanation Write(const ExportEntry& entry, std::string result) {
    out_.result = std::move(result);
    const trace::ProfileRead* directory = FindRead(kInstallDirectoryKey);
    if (directory != nullptr) WriteProfileRead(*directory, true);
    // This kind of query ends with the directory itself, so no file is looked at. "ok" takes hold
    // only if reading Win.ini has not settled a cause already.
    if (entry.kind == ExportKind::InstallPath) {
      Settle("ok", std::nullopt);
      return std::move(out_);
    }
    if (directory != nullptr) {
      const std::string target = directory->text + std::string(entry.targetFile);
      Step("target",
           "target: " + Shown(target) + " (the install directory followed by " +
               std::string(entry.targetFile) + ")",
           {Text("path", target)});
    }
    // False means that the road ended at the file and the cause is settled, so there is no version
    // data for WriteItem to read. The explicit moves are needed because out_ is a member, which a
    // plain return would copy.
    if (!WriteFile()) return std::move(out_);
    WriteItem(entry);
    return std::move(out_);
  }

 private:
  void Step(std::string stage, std::string text, std::vector<StepField> fields = {}) {
    out_.steps.push_back({std::move(stage), std::move(text), std::move(fields)});
  }

  // The first cause named holds: the road's first wrong turn.
  void Settle(std::string_view cause, std::optional<std::uint32_t> error) {
    if (!out_.cause.empty()) return;
    out_.cause = cause;
    // A last error of 0 means that none was set, so it is dropped: Settle(cause, 0) leaves error
    // empty and the JSON shows null, while 1812 is kept.
    out_.error = error != 0U ? error : std::nullopt;
  }

  // Gives the first read recorded for the key, compared exactly, or null if the road has none. The
  // pointer leads into road_, so nothing is copied.
  [[nodiscard]] const trace::ProfileRead* FindRead(std::string_view key) const {
    for (const auto& read : road_.profileReads) {
      if (read.key == key) return &read;
    }
    return nullptr;
  }

  void WriteWinIni(const trace::ProfileRead& read, bool decides) {
    const auto& source = RowOf(trace::kWinIniSources, read.source);
    // An empty path means that there is no file to describe, so the step tells just where the path
    // was looked for and stops before the checks on opening and size.
    if (read.path.empty()) {
      Step("win.ini", "Win.ini: " + std::string(source.words),
           {Text("source", source.name), Flag("exists", false)});
      if (decides) Settle("win-ini-missing", read.lastError);
      return;
    }
    // These fields are written for each file that has a path, whatever became of it; "open_error"
    // and "size" join them only where they apply. The text below asks in the same order: opened,
    // then regular, then size.
    std::vector<StepField> fields{Text("path", read.path), Text("source", source.name),
                                  Flag("exists", read.opened), Flag("regular", read.regular)};
    std::string text = "Win.ini: " + read.path + ", " + std::string(source.words) + ": ";
    if (!read.opened) {
      text += "cannot be opened: " + std::string(std::strerror(read.openError));
      fields.push_back(Text("open_error", std::strerror(read.openError)));
    } else if (!read.regular) {
      text += "not a regular file (a folder, FIFO or device): read as an empty file";
    } else if (read.size) {
      text += "a regular file of " + std::to_string(*read.size) + " bytes";
      fields.push_back(Number("size", *read.size));
    } else {
      text += "a regular file";
    }
    if (read.lastError != 0) text += ", " + WithError(read.lastError);
    Step("win.ini", text, std::move(fields));
    // A file that opens but is not regular counts as missing as well, because it is read as an
    // empty file and can give no entry.
    if (decides && (!read.opened || !read.regular)) Settle("win-ini-missing", read.lastError);
  }

  // Tells one read of a key from the outside in: the file, the section, the key, the default text.
  // With decides false the same steps are written but no cause is settled; the read of the
  // fallback key uses this, as WriteItem names that cause itself.
  void WriteProfileRead(const trace::ProfileRead& read, bool decides) {
    const std::string& key = read.key;
    WriteWinIni(read, decides);
    // A file that was not opened or is not regular gets no section step, as its failure has been
    // told. In the same way the key is spoken of only once the section was found.
    if (read.opened && read.regular) {
      if (read.section) {
        Step("section",
             "section [" + std::string(kInstallSection) + "]: " + AtLine(read.section->number) +
                 read.section->text,
             {Text("name", kInstallSection), Flag("found", true),
              Number("line", read.section->number), Text("raw", read.section->text)});
      } else {
        Step("section", "section [" + std::string(kInstallSection) + "]: not in the file",
             {Text("name", kInstallSection), Flag("found", false)});
        if (decides) Settle("section-missing", read.lastError);
      }
    }
    if (read.section) {
      const auto& line = read.keyLine;
      // Three outcomes: a line with a value, a line without '=', and no line. The second reports
      // "found" as false although it has a line number, because the library treats it like a
      // missing key.
      if (line && read.keyHasValue) {
        Step("key", key + ": " + AtLine(line->number) + line->text + " -> " + Shown(read.text),
             {Text("name", key), Flag("found", true), Number("line", line->number),
              Text("raw", line->text), Text("value", read.text)});
        if (read.codePage) WriteCodePage(key, *read.codePage, read.text);
      } else if (line) {
        Step(
            "key",
            key + ": " + AtLine(line->number) + line->text + " has no '=', which reads as no entry",
            {Text("name", key), Flag("found", false), Number("line", line->number),
             Text("raw", line->text)});
        if (decides) Settle("key-missing", read.lastError);
      } else {
        Step("key", key + ": not in the section", {Text("name", key), Flag("found", false)});
        if (decides) Settle("key-missing", read.lastError);
      }
    }
    // Comes after the steps above, not instead of them: the reader first sees what was missing and
    // then which text took its place. The query goes on with that text, but the cause settled
    // above stays.
    if (!read.fromFile) {
      Step("default", key + ": none found, the default text " + Shown(read.text) + " is used",
           {Text("name", key), Text("value", read.text)});
    }
  }

  // Which code page read a value, or cut it: Win.ini's texts without a
  // byte-order mark are written in the user's ANSI code page.
  void WriteCodePage(const std::string& key, const trace::CodePageRead& read,
                     const std::string& value) {
    // "variable" is built by hand because no variable has to appear as null; Text would turn the
    // empty name into an empty JSON string.
    std::vector<StepField> fields{
        Text("name", key), Number("code_page", read.codePage),
        {"variable", read.variable.empty() ? "null" : Quoted(read.variable)},
        Text("locale", read.locale), Flag("installed", read.installed)};
    // Without raw bytes the value was cut, not converted, so there is no before and after to show.
    // Otherwise the field gets all the bytes, while the sentence shows the first 32 at most.
    if (read.raw.empty()) {
      Step("code-page", key + ": cut where Windows cuts it, in " + CodePageWords(read),
           std::move(fields));
      return;
    }
    fields.push_back(Text("raw_hex", AllHex(read.raw)));
    Step("code-page",
         key + ": no UTF-8, read in " + CodePageWords(read) + ": " + HexBytes(read.raw) +
             " -> " + Shown(value),
         std::move(fields));
  }

  // A check the file failed before the version functions read it.
  void WriteRefusal(std::optional<std::uint32_t> code) {
    // Reads refusedBy without asking whether it is set, so the caller has to check that first. The
    // name of the check appears in the sentence and as a field.
    Step("file", "file: refused before the version functions read it: " + *road_.refusedBy,
         {Text("check", *road_.refusedBy)});
    Settle("bad-version-data", code);
  }

  // The name's road to a file and the version functions' answers about it.
  // False when the query ends here.
  bool WriteFile() {
    if (road_.name) WriteUnixPath(*road_.name);
    // Remembered from the loop for the decisions after it, which need the last error of the size
    // call and whether both calls were made at all. The pointers stay valid because road_ is not
    // changed.
    const trace::Call* size = nullptr;
    const trace::Call* data = nullptr;
    for (const auto& call : road_.calls) {
      std::vector<StepField> fields{Text("function", call.function),
                                    Text("argument", call.argument),
                                    Flag("succeeded", call.succeeded)};
      if (!call.succeeded) fields.push_back(Number("last_error", call.lastError));
      Step("call",
           call.function + "(" + Shown(call.argument) +
               "): " + (call.succeeded ? "succeeded" : "failed, " + WithError(call.lastError)),
           std::move(fields));
      if (call.function == "GetFileVersionInfoSizeA") size = &call;
      if (call.function == "GetFileVersionInfoA") data = &call;
      // Most failures end the query here. FailedCall returns true only for a size call whose
      // reason is recorded in walkStop or refusedBy; the loop then goes on and one of the two
      // branches below gives that reason.
      if (!call.succeeded && !FailedCall(call)) return false;
    }
    // Comes before walkStop, so a refusal is the cause named when both are recorded. If the size
    // call did not fail, 0 is passed on, which Settle turns into no error.
    if (road_.refusedBy) {
      WriteRefusal(size != nullptr && !size->succeeded ? size->lastError : 0);
      return false;
    }
    if (road_.walkStop) {
      const auto& stop = RowOf(trace::kWalkStops, *road_.walkStop);
      Step("file", "file: " + std::string(stop.words), {Text("stop", stop.name)});
      // The Windows module check refuses a damaged image before any version
      // function runs, leaving the last error they give for damaged data.
      const std::uint32_t refused =
          *road_.walkStop == trace::WalkStop::kNotImage ? 0 : ERROR_RESOURCE_DATA_NOT_FOUND;
      Settle(stop.name, size != nullptr ? size->lastError : refused);
      return false;
    }
    if (size == nullptr || data == nullptr) {
      // The module finder turned the name away before the version functions.
      Settle("target-not-found", std::nullopt);
      return false;
    }
    // Reached only when both version calls were made and succeeded, since a failed call, a refusal
    // and a walk that stopped have all returned false before this point.
    Step("file", "file: a program image with a version resource");
    if (road_.choice) WriteChoice(*road_.choice);
    return true;
  }

  // Settles the cause of a failed call; false when it ends the query. What
  // the walk of the file found, or a check that refused it, is told after
  // the calls.
  bool FailedCall(const trace::Call& call) {
    const std::uint32_t code = call.lastError;
    // These functions look for the file or its resource, so their error code can tell a missing
    // file from an unsuitable one. A failure in another function, such as GetFileVersionInfoA,
    // comes after the file was found and is put down to its version data.
    const bool finding = call.function == "CreateFileA" || call.function == "LoadLibraryExA" ||
                         call.function == "GetFileVersionInfoSizeA";
    if (!finding) {
      // The block read, and refused before it was queried: the check names itself.
      if (road_.walkStop) {
        const auto& stop = RowOf(trace::kWalkStops, *road_.walkStop);
        Step("file", "file: " + std::string(stop.words), {Text("stop", stop.name)});
      }
      Settle("bad-version-data", code);
      return false;
    }
    // Leaves both the step and the cause to WriteFile, which knows the precise reason. Settling
    // here would fix a vaguer cause first, and the precise one could no longer replace it.
    if (call.function == "GetFileVersionInfoSizeA" && (road_.walkStop || road_.refusedBy)) {
      return true;
    }
    // 2, 3 and the loader's 126 say the file or a folder is missing, as does
    // any code not told apart below.
    if (code == 193 || code == ERROR_ACCESS_DENIED) {
      Step("file", code == ERROR_ACCESS_DENIED ? "file: a folder, or a file that cannot be read"
                                               : "file: not a program image");
      Settle("not-a-program", code);
    } else if (code == ERROR_RESOURCE_DATA_NOT_FOUND || code == 1813) {
      // The same error code covers two cases: no version resource at all, and one that the version
      // functions cannot read. A direct look for the resource separates them; if that look gives
      // no answer, the file counts as having none.
      if (HoldsVersionResource(call.argument).value_or(false)) {
        Step("file",
             "file: it holds a version resource (FindResourceA finds it), which the version "
             "functions cannot read");
        Settle("bad-version-data", code);
      } else {
        Step("file", "file: no version resource the version functions can read");
        Settle("no-version-resource", code);
      }
    } else {
      Settle("target-not-found", code);
    }
    return false;
  }

  void WriteUnixPath(const trace::NameRoad& name) {
    if (name.path.empty()) {
      Step("unix-path", "on Linux: the name maps to no path (no Wine prefix, or an unknown drive)",
           {Flag("found", false)});
      return;
    }
    // Zero means that the path opened exactly as written, so there was no search to tell of and
    // the step is complete.
    if (name.openError == 0) {
      Step("unix-path", "on Linux: " + name.path + ": found as written",
           {Text("path", name.path), Flag("found", true), Text("match", "as-written")});
      return;
    }
    // name.found has three states: not set when no search was made, empty when the search found
    // nothing, and a path when it succeeded. The sentence mentions the search in the last two, and
    // the closing step below is written only for a path.
    Step("unix-path",
         "on Linux: " + name.path + ": " + std::strerror(name.openError) +
             (name.found ? "; searched without regard to case:" : ""),
         {Text("path", name.path), Flag("found", false),
          Text("open_error", std::strerror(name.openError))});
    if (const auto* walk = ShownWalk(name)) WriteWalk(*walk);
    if (name.found && !name.found->empty()) {
      Step("unix-path", "on Linux: found as " + *name.found,
           {Text("path", *name.found), Flag("found", true), Text("match", "ignoring-case")});
    }
  }

  void WriteWalk(const std::vector<trace::Component>& walk) {
    // The folders found as written from the root on are one step.
    std::size_t first = 0;
    while (first < walk.size() && walk[first].match == ComponentMatch::kAsWritten) ++first;
    // If "drive_c" and "windows" were found as written and the third component was not, first is
    // 2: one step names the folder reached so far and the loop starts at the third. Directory and
    // component are joined without a separator, so the directory has to end in one.
    if (first > 0) {
      const std::string reached = walk[first - 1].directory + walk[first - 1].component;
      Step("component", "  " + reached + ": found as written",
           {Text("folder", reached), Text("match", "as-written")});
    }
    // From the first component that was not found as written, each one gets its own step,
    // including later ones whose letter case agrees again.
    for (std::size_t i = first; i < walk.size(); ++i) {
      const auto& c = walk[i];
      std::vector<StepField> fields{Text("folder", c.directory), Text("component", c.component),
                                    Text("match", RowOf(trace::kComponentMatches, c.match).name)};
      std::string text = "  " + c.directory + ": ";
      if (c.match == ComponentMatch::kAsWritten) {
        text += c.component + " found as written";
      } else if (c.match == ComponentMatch::kIgnoringCase) {
        text += c.component + " found as " + c.entry + " (letter case differs)";
        fields.push_back(Text("entry", c.entry));
      } else {
        text += "no " + c.component;
        // Looks into the folder as it is now, while the explanation is written, rather than using
        // names recorded during the query.
        const auto closest = ClosestEntries(c.directory, c.component);
        if (closest.empty()) {
          text += "; the folder holds nothing close to it";
        } else {
          text += "; closest there:";
          // The sentence and the JSON list grow side by side from the same names. The list needs
          // Quoted for each name and its own brackets, as the field is written out as it stands.
          std::string list = "[";
          for (std::size_t n = 0; n < closest.size(); ++n) {
            text += (n == 0 ? " " : ", ") + closest[n];
            list += (n == 0 ? "" : ", ") + Quoted(closest[n]);
          }
          fields.push_back({"closest", list + "]"});
        }
      }
      Step("component", text, std::move(fields));
    }
  }

  void WriteChoice(const trace::LanguagePick& choice) {
    const auto& why = RowOf(trace::kLanguageChoices, choice.why);
    std::string text = "version resource: " + Hex(choice.chosen, 4) + " of " +
                       std::to_string(choice.languages) + " (" + std::string(why.words);
    // Zero means that no particular language was wanted, so the sentence leaves it out and the
    // JSON field is null. Languages are shown with four hex digits, such as 0409.
    if (choice.wanted != 0) {
      text += "; the user's language is " + Hex(choice.wanted, 4) + ", " + UserLanguageSource();
    }
    text += ")";
    Step("resource", text,
         {Number("languages", choice.languages),
          Text("chosen", Hex(choice.chosen, 4)),
          Text("why", why.name),
          {"wanted", choice.wanted != 0 ? Quoted(Hex(choice.wanted, 4)) : "null"}});
  }

  // Matches the path exactly as the query asked for it. Null means that the query never asked,
  // which the callers treat like an item that was not found.
  [[nodiscard]] const trace::ValueQuery* FindQuery(std::string_view path) const {
    for (const auto& q : road_.queries) {
      if (q.path == path) return &q;
    }
    return nullptr;
  }

  void WriteItem(const ExportEntry& entry) {
    const auto* root = FindQuery("\\");
    // The size is checked before the copy below reads that many bytes. A block without a complete
    // fixed record is taken as damaged, so its strings are not looked at.
    if (root == nullptr || !root->found || root->bytes.size() < sizeof(VS_FIXEDFILEINFO)) {
      Step("fixed", "fixed record: missing or shorter than its 52 bytes");
      Settle("bad-version-data", std::nullopt);
      return;
    }
    VS_FIXEDFILEINFO fixed{};
    // Copied rather than read in place, because the recorded bytes are plain characters that need
    // not be aligned for the structure.
    std::memcpy(&fixed, root->bytes.data(), sizeof fixed);
    if (fixed.dwSignature != 0xFEEF04BD) {
      Step("fixed", "fixed record: signature " + Hex(fixed.dwSignature, 8) + ", not feef04bd",
           {Text("signature", Hex(fixed.dwSignature, 8))});
      Settle("bad-version-data", std::nullopt);
      return;
    }
    WriteTranslations();
    if (entry.kind == ExportKind::Numeric) {
      Step("fields",
           "made from the fixed record: dwFileVersionMS " + Hex(fixed.dwFileVersionMS, 8) +
               ", dwFileVersionLS " + Hex(fixed.dwFileVersionLS, 8),
           {Text("dwFileVersionMS", Hex(fixed.dwFileVersionMS, 8)),
            Text("dwFileVersionLS", Hex(fixed.dwFileVersionLS, 8))});
    }
    // A numeric query answers from the fixed record checked above, so it counts as answered from
    // the start and does not come to the Win.ini fallback, even if the strings are missing.
    bool anyText = entry.kind == ExportKind::Numeric;
    const ByteView block(road_.versionBlock.data(), road_.versionBlock.size());
    for (const auto& q : road_.queries) {
      // The road also holds the queries for the fixed record and the translation table. What does
      // not parse as the path of a string is passed over here.
      const auto path = ParseStringPath(q.path);
      if (!path) continue;
      const std::string table(path->table);
      const std::string key(path->key);
      // A string that is there but starts with its terminator is no text. It is reported as
      // "present but empty" and, like a missing one, sets off the search for another table.
      const bool holds = q.found && !q.bytes.empty() && q.bytes.front() != '\0';
      std::vector<StepField> fields{Text("table", table), Text("key", key), Flag("found", q.found)};
      std::string text = key;
      text += " in table " + table + ": ";
      if (holds) {
        const std::string value = q.bytes.substr(0, q.bytes.find('\0'));
        text += Shown(value);
        fields.push_back(Text("value", value));
        anyText = true;
      } else {
        text += q.found ? "present but empty" : "not there";
        if (const auto other = OtherTableHolding(block, *path)) {
          text += "; table " + *other + " of the file holds it, but the translation names " + table;
          fields.push_back(Text("near_miss", *other));
          // The explanation keeps the first near miss, while each step records its own. If two
          // strings both lie in a wrong table, the summary line names the table found for the
          // first.
          if (!out_.nearMiss) out_.nearMiss = other;
        }
      }
      Step("string", text, std::move(fields));
    }
    if (entry.kind == ExportKind::AboutVersion) {
      Step("fields", "made from ProductVersion followed by FileVersion");
    }
    // One string with text is enough for "ok", even if another one is missing; the steps above
    // still show the gap. A cause settled earlier, such as a missing section, is kept.
    if (anyText) {
      Settle("ok", std::nullopt);
      return;
    }
    const trace::ProfileRead* info = FindRead(kInfoFallbackKey);
    // Passes false because "empty" or "fallback" is the cause to be named here; a missing
    // PNInfoString would otherwise settle "key-missing" first.
    if (info != nullptr) WriteProfileRead(*info, false);
    const bool empty = out_.result.empty();
    Step("fallback", empty ? "fallback: no PNInfoString in Win.ini: the empty text"
                           : "fallback: PNInfoString " + Shown(out_.result));
    Settle(empty ? "empty" : "fallback", std::nullopt);
  }

  void WriteTranslations() {
    const auto* translations = FindQuery("\\VarFileInfo\\Translation");
    // An entry takes four bytes, so a shorter table has no entry to read and is treated like a
    // missing one.
    if (translations == nullptr || !translations->found || translations->bytes.size() < 4) {
      Step("translation",
           "translation table: none; the string table 040904e4 is read "
           "(U.S. English, Western code page)",
           {{"entries", "[]"}});
      return;
    }
    std::string text = "translation table:";
    std::string list = "[";
    const ByteView bytes(reinterpret_cast<const std::uint8_t*>(translations->bytes.data()),
                         translations->bytes.size());
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      // An entry is two 16-bit words, language and then code page, both little-endian: the bytes
      // 09 04 E4 04 give "0409" and "04e4", joined to the table name "040904e4". The loop
      // condition makes sure that both words are there, and a tail of fewer than four bytes is
      // ignored.
      const std::string name = Hex(*bytes.U16(at), 4) + Hex(*bytes.U16(at + 2), 4);
      text += (at == 0 ? " " : ", ") + name;
      list += (at == 0 ? "" : ", ") + Quoted(name);
    }
    text += " (the first entry names the string table read)";
    Step("translation", text, {{"entries", list + "]"}});
  }

  const trace::Road& road_;
  Explanation out_;
};

struct ErrorWords {
  std::uint32_t code;
  std::string_view words;
};

// Wording for messages only: the decision on a cause is made in FailedCall, so adding or rewording
// a row does not change which cause is reported.
constexpr std::array kErrorMeanings{
    ErrorWords{2, "the file was not found"},
    ErrorWords{3, "a folder on the path was not found"},
    ErrorWords{5, "access denied: a folder, or a file that cannot be read"},
    ErrorWords{87, "not a file that can be read: a FIFO or device"},
    ErrorWords{122, "the buffer is too small"},
    ErrorWords{126, "the module was not found"},
    ErrorWords{193, "not a valid program image"},
    ErrorWords{1812, "no version resource the version functions can read"},
    ErrorWords{1813, "no resource of that type in the file"},
};

}  // namespace

Explanation ExplainQuery(const ExportEntry& entry) {
  trace::Road road;
  // Told to the road before the recording starts. A query for the install path gets no entry for
  // the fallback key, as it has no fallback to explain.
  TellSystemProfileRead(road, kInstallDirectoryKey);
  if (entry.kind != ExportKind::InstallPath) TellSystemProfileRead(road, kInfoFallbackKey);
  // Static, so each call uses the same buffers and calls must not overlap. The result is held in a
  // string of its own and does not depend on them afterwards.
  static QueryBuffers buffers;
  std::string result;
  {
    // The inner block ends the recording before the road is explained, so what the explanation
    // itself does, such as looking for a version resource, is not added to the road being read.
    const trace::ScopedRecording recording(road);
    result = RunQuery(entry, buffers);
  }
  return ExplainRoad(entry, road, std::move(result));
}

// Works from a road that is already recorded and runs no query, so a caller that has both the road
// and the result can explain them directly. A new writer is made for each call because it can be
// used only once.
Explanation ExplainRoad(const ExportEntry& entry, const trace::Road& road, std::string result) {
  return RoadWriter(road).Write(entry, std::move(result));
}

// Puts the cause first and the steps after it, numbered from 1, for example "cause:
// target-not-found, last error 2 (the file was not found)". Step texts go through Printable
// because they can contain raw text from Win.ini and file names.
std::string RenderExplanationText(const Explanation& explanation, const std::string& indent) {
  std::string out = indent + "cause: " + explanation.cause;
  if (explanation.error) out += ", " + WithError(*explanation.error);
  if (explanation.nearMiss) out += "; the item is in string table " + *explanation.nearMiss;
  out += '\n';
  for (std::size_t i = 0; i < explanation.steps.size(); ++i) {
    out += indent + std::to_string(i + 1) + ". " + Printable(explanation.steps[i].text) + '\n';
  }
  return out;
}

// Appends to out instead of returning a text, so the object can be placed inside a larger one.
// "error" and "near_miss" are written even when there is nothing to tell, as null, so a reader can
// rely on the keys.
void AppendExplanationJson(std::string& out, const Explanation& explanation) {
  out += R"({"cause": )";
  AppendJsonString(out, explanation.cause);
  out += R"(, "error": )";
  out += explanation.error ? std::to_string(*explanation.error) : "null";
  out += R"(, "near_miss": )";
  if (explanation.nearMiss) {
    AppendJsonString(out, *explanation.nearMiss);
  } else {
    out += "null";
  }
  out += R"(, "explained_result": )";
  AppendJsonString(out, explanation.result);
  out += R"(, "steps": [)";
  bool first = true;
  for (const auto& step : explanation.steps) {
    out += first ? "" : ", ";
    first = false;
    out += R"({"stage": )";
    AppendJsonString(out, step.stage);
    out += R"(, "text": )";
    AppendJsonString(out, step.text);
    // The fields stand beside "stage" and "text" in the same object, so a field must not use
    // either name. The value is appended as it is, since Text, Number and Flag have already made
    // it JSON.
    for (const auto& field : step.fields) {
      out += ", ";
      AppendJsonString(out, field.name);
      out += ": " + field.json;
    }
    out += '}';
  }
  out += "]}";
}

// For sentences, not for JSON: it adds the quotation marks but escapes nothing, so a mark inside
// the text stays as it is. Quoted is the form for fields.
std::string QuotedText(std::string_view text) {
  std::string shown = "\"";
  shown += text;
  shown += '"';
  return shown;
}

// An empty text means that the code has no wording here; WithError then leaves out the brackets.
std::string ErrorMeaning(std::uint32_t code) {
  for (const auto& row : kErrorMeanings) {
    if (row.code == code) return std::string(row.words);
  }
  return "";
}

}  // namespace gpvi::panoinfo
