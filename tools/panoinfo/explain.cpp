/*
 * Runs one query with an observer installed and explains its answer as a list of steps and one
 * cause. While the query runs, RoadObserver copies what the profile reader, the name mapping and
 * the version functions report. RoadWriter then walks that record in the order install directory,
 * target file, version calls, version item. The first cause it settles holds, so the order in
 * which steps are written decides the verdict. The two functions at the end print an explanation
 * as numbered lines or as JSON.
 */
#include "explain.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "explain_platform.h"
#include "json_text.h"
#include "platform/checked_cursor.h"
#include "platform/trace.h"
#include "platform/version/version_block.h"
#include "platform/win32.h"
#include "queries/query_pipeline.h"
#include "report.h"
#include "settings/install_settings.h"

namespace gpvi::panoinfo {
namespace {

using trace::ComponentMatch;
using trace::LanguageChoice;
using trace::WalkStop;
using trace::WinIniSource;

// Gives the text as a JSON string. QuotedText, in contrast, adds bare quotes for people to read
// and escapes nothing.
std::string Quoted(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

// Pads with zeros on the left up to the given digits but never cuts a longer value: 0x409 with 4
// digits gives "0409". The 16 characters leave room for the eight digits of a 32-bit value and the
// ending zero.
std::string Hex(std::uint32_t value, int digits) {
  std::array<char, 16> text{};
  (void)std::snprintf(text.data(), text.size(), "%0*x", digits, value);
  return text.data();
}

// A StepField carries finished JSON, which AppendExplanationJson copies out as it stands. Text
// therefore quotes and escapes here, while Number and Flag leave their values bare.
StepField Text(std::string name, std::string_view value) {
  return {std::move(name), Quoted(value)};
}
StepField Number(std::string name, std::uint64_t value) {
  return {std::move(name), std::to_string(value)};
}
StepField Flag(std::string name, bool value) { return {std::move(name), value ? "true" : "false"}; }

// Code 2 gives "last error 2 (the file was not found)"; a code that ErrorMeaning does not know
// gives the number alone, without parentheses.
std::string WithError(std::uint32_t code) {
  std::string text = "last error " + std::to_string(code);
  const std::string meaning = ErrorMeaning(code);
  if (!meaning.empty()) text += " (" + meaning + ")";
  return text;
}

// One profile read as the stand-in told it.
struct ProfileRead {
  // Empty when no Win.ini could be named at all; WriteProfileRead then writes a single win.ini
  // step and skips the section and key.
  std::string path;
  WinIniSource source = WinIniSource::kNone;
  bool opened = false;
  bool regular = false;
  // An errno value, put into words with strerror; 0 when the file opened.
  int openError = 0;
  std::uint64_t size = 0;
  // The line as it stands in the file and its number. Number 0 means the line is not known, which
  // AtLine shows as "found: ".
  std::optional<std::pair<std::string, std::uint64_t>> section;
  std::optional<std::pair<std::string, std::uint64_t>> keyLine;
  // False for a key line without '=', which counts as no entry although keyLine is set.
  bool keyHasValue = false;
  std::string key;
  // False when the text below is the default and not an entry of the file; a "default" step is
  // written then.
  bool fromFile = false;
  std::string text;
  std::uint32_t lastError = 0;
};

// The wording for people; SourceName gives the short form for the JSON field. kNone leaves the
// switch and shares the last return with any value outside the enum, so the function returns on
// every path.
std::string_view SourceWords(WinIniSource source) {
  switch (source) {
    case WinIniSource::kWinIniVariable:
      return "named by WININI";
    case WinIniSource::kWinePrefix:
      return "in the Wine prefix $WINEPREFIX";
    case WinIniSource::kHomeWine:
      return "in the default Wine prefix $HOME/.wine, as WINEPREFIX is not set";
    case WinIniSource::kWindowsDirectory:
      return "the Win.ini of the Windows directory, which GetProfileStringA reads";
    case WinIniSource::kNone:
      break;
  }
  return "none: neither WININI, WINEPREFIX nor HOME is set";
}

// These words end up in the "source" field of the JSON, so changing one changes what a script
// reads.
std::string_view SourceName(WinIniSource source) {
  switch (source) {
    case WinIniSource::kWinIniVariable:
      return "WININI";
    case WinIniSource::kWinePrefix:
      return "WINEPREFIX";
    case WinIniSource::kHomeWine:
      return "HOME";
    case WinIniSource::kWindowsDirectory:
      return "windows-directory";
    case WinIniSource::kNone:
      break;
  }
  return "none";
}

std::string_view MatchName(ComponentMatch match) {
  switch (match) {
    case ComponentMatch::kAsWritten:
      return "as-written";
    case ComponentMatch::kIgnoringCase:
      return "ignoring-case";
    case ComponentMatch::kMissing:
      break;
  }
  return "missing";
}

// Fits inside the parentheses that WriteChoice puts after the language and the count, hence no
// capital and no full stop.
std::string_view ChoiceWords(LanguageChoice why) {
  switch (why) {
    case LanguageChoice::kOnlyOne:
      return "the only one";
    case LanguageChoice::kExact:
      return "the user's language";
    case LanguageChoice::kSamePrimary:
      return "the same language as the user's, another region";
    case LanguageChoice::kNeutral:
      return "language neutral, none in the user's language";
    case LanguageChoice::kFirst:
      break;
  }
  return "the first, none in the user's language nor neutral";
}

std::string_view ChoiceName(LanguageChoice why) {
  switch (why) {
    case LanguageChoice::kOnlyOne:
      return "only-one";
    case LanguageChoice::kExact:
      return "exact";
    case LanguageChoice::kSamePrimary:
      return "same-primary";
    case LanguageChoice::kNeutral:
      return "neutral";
    case LanguageChoice::kFirst:
      break;
  }
  return "first";
}

// What a stopped walk means: the cause to settle and the text of the "file" step. Both views point
// at string literals, so they stay valid after WordsOf returns.
struct WalkWords {
  std::string_view cause;
  std::string_view text;
};

// Six places to stop fold into three causes: the two about headers are "not-a-program", the two
// about absent resources "no-version-resource", and a damaged or short block "bad-version-data".
// The text keeps them apart for the reader.
WalkWords WordsOf(WalkStop where) {
  switch (where) {
    case WalkStop::kNotImage:
      return {"not-a-program", R"(not a program image: no "MZ" header pointing at a "PE" header)"};
    case WalkStop::kDamagedHeaders:
      return {"not-a-program", "a program image whose headers are damaged or cut short"};
    case WalkStop::kNoResources:
      return {"no-version-resource", "a program image without resources"};
    case WalkStop::kNoVersionResource:
      return {"no-version-resource",
              "a program image with resources, but no version resource (type 16)"};
    case WalkStop::kDamagedResource:
      return {"bad-version-data",
              "its version resource is damaged: a directory or data entry "
              "points outside the file"};
    case WalkStop::kShortBlock:
      break;
  }
  return {"bad-version-data", "its version resource is shorter than a version block's header"};
}

// The string table and key of "\StringFileInfo\llllcccc\key".
struct StringPath {
  std::string table;
  std::string key;
};

// "\StringFileInfo\040904e4\FileVersion" gives table "040904e4" and key "FileVersion". The prefix
// must match in letter case too. "\" and "\VarFileInfo\Translation" give nullopt, which is how
// callers tell string queries from the others.
std::optional<StringPath> SplitStringPath(std::string_view path) {
  constexpr std::string_view kPrefix = "\\StringFileInfo\\";
  if (!path.starts_with(kPrefix)) return std::nullopt;
  path.remove_prefix(kPrefix.size());
  const auto cut = path.find('\\');
  if (cut == std::string_view::npos) return std::nullopt;
  // Only the first backslash after the table cuts, so a further one would stay in the key.
  return StringPath{std::string(path.substr(0, cut)), std::string(path.substr(cut + 1))};
}

// The names of the string tables of a version block, read with the
// library's own node reader: the block starts with the raw VS_VERSIONINFO
// on both systems, its root's wLength the bytes it holds.
std::vector<std::string> StringTables(const void* block) {
  // The block must hold at least two readable bytes, as its length is taken from them before
  // anything else is known.
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  // The length is stored low byte first: bytes 34 03 give 0x0334, or 820.
  const auto rootLength = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8U));
  const ByteView raw(bytes, rootLength);
  const auto tables = version::FindNode(raw, "\\StringFileInfo");
  std::vector<std::string> names;
  // A block without string tables is no error; there is simply no other table to ask.
  if (!tables) return names;
  for (std::uint64_t at = tables->children; at < tables->end;) {
    const auto node = version::ReadNode(raw, at, tables->end);
    // A node that cannot be read ends the list, since the place of the next one follows from its
    // end. The names gathered so far are kept.
    if (!node) break;
    std::string name;
    // The key is UTF-16, two bytes a unit; the condition keeps a lone last byte from being read as
    // half a unit.
    for (std::uint64_t unit = node->key; unit + 2 <= node->keyEnd; unit += 2) {
      const auto code = raw.U16(unit).value_or(0);
      // In lower case, as the library writes the table it asks for.
      const char c = code < 0x80 ? static_cast<char>(code) : '?';
      // Table names are hexadecimal digits, so ASCII is enough. A unit from 0x80 up has become
      // '?', which keeps one character for each unit.
      name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    names.push_back(name);
    // Sibling nodes start at multiples of four: a node ending at 70 is followed by one at 72.
    at = version::AlignUp4(node->end);
  }
  return names;
}

// Records the events of one query and judges nothing but which component walk to keep. Views and
// pointers handed to the callbacks are copied into owned strings, because RoadWriter reads them
// after the query has ended. A profile read arrives in pieces, from WinIniChosen to
// ProfileAnswered, and is gathered in pending_ until the answer closes it.
class RoadObserver final : public trace::Observer {
 public:
  // --- Win.ini
  void WinIniChosen(std::string_view path, WinIniSource source) override {
    // Starting from a blank record drops whatever a read without an answer may have left behind.
    pending_ = ProfileRead{};
    pending_.path = path;
    pending_.source = source;
  }
  void WinIniOpened(int openError, bool regular, std::uint64_t size) override {
    pending_.opened = openError == 0;
    pending_.openError = openError;
    pending_.regular = regular;
    pending_.size = size;
  }
  void SectionFound(std::string_view line, std::uint64_t lineNumber) override {
    pending_.section = {std::string(line), lineNumber};
  }
  void KeyFound(std::string_view line, std::uint64_t lineNumber, bool hasValue) override {
    pending_.keyLine = {std::string(line), lineNumber};
    pending_.keyHasValue = hasValue;
  }
  void ProfileAnswered(std::string_view /*section*/, std::string_view key, bool fromFile,
                       std::string_view text, std::uint32_t lastError) override {
    pending_.key = key;
    pending_.fromFile = fromFile;
    pending_.text = text;
    pending_.lastError = lastError;
    // The read is filed only now that key, text and error are known. The reset after it keeps the
    // section or key line of this read from showing up in the next.
    reads_.push_back(pending_);
    pending_ = ProfileRead{};
  }

  // --- names
  void FileNotRegular(std::string_view path, bool /*folder*/) override {
    // Remembered for NameMapped, which compares its path with this one.
    notRegular_ = std::string(path);
  }
  void NameMapped(std::string_view name, std::string_view path, int openError) override {
    // A file there that is no regular file is found as written; the walk
    // that never starts says what it is.
    if (openError != 0 && path == notRegular_) openError = 0;
    // Each mapping replaces the one before and clears its walks, so the steps describe the last
    // name mapped.
    mapped_ = Mapped{std::string(name), std::string(path), openError};
    components_.clear();
    stopped_.clear();
    // Only "no such file" and "not a folder" can be cured by searching in another letter case.
    // After success or, say, a permission error, the components reported are ignored.
    searching_ = openError == ENOENT || openError == ENOTDIR;
  }
  void ComponentSearched(std::string_view directory, std::string_view component,
                         std::string_view entry, ComponentMatch match) override {
    if (!searching_) return;
    // A walk begins afresh (the other reading of a name) where a component
    // does not hang from the last one found.
    if (!components_.empty()) {
      const Component& last = components_.back();
      if (last.match == ComponentMatch::kMissing) {
        // The walk that says where the name stopped is the one shown when
        // nothing is found (a later one may stop short of that component).
        stopped_ = components_;
        // The failed walk now lives in stopped_, and the component being reported becomes the
        // first of a new one.
        components_.clear();
      } else if (directory != last.directory + last.entry + "/") {
        // After directory "/a/" and entry "B" the next directory must be "/a/B/". The name found
        // on disk is compared, not the one asked for, since the walk goes on through the real
        // folder.
        components_.clear();
      }
    }
    // Reached both by a walk going on and by a new one, whose list has just been emptied.
    components_.push_back(
        {std::string(directory), std::string(component), std::string(entry), match});
  }
  void NameSearched(std::string_view path) override {
    searching_ = false;
    // Set even when the path is empty: an empty string means searched and not found, nullopt means
    // no search was reported.
    searchedPath_ = std::string(path);
    const bool stoppedNow =
        !components_.empty() && components_.back().match == ComponentMatch::kMissing;
    // Puts the stopped walk back when nothing was found and the current walk does not itself end
    // in a missing component. Without it the steps would list only folders that exist and not say
    // which part of the name is missing.
    if (path.empty() && !stoppedNow && !stopped_.empty()) components_ = stopped_;
  }

  // --- the file
  void WalkStopped(WalkStop where) override {
    // The first stop reported holds; later ones do not replace it.
    if (!walkStop_) walkStop_ = where;
  }
  void VersionResourceChosen(std::uint64_t languages, std::uint32_t wanted, std::uint32_t chosen,
                             LanguageChoice why) override {
    if (!choice_) choice_ = Choice{languages, wanted, chosen, why};
  }
  void FunctionCalled(std::string_view function, std::string_view argument, bool succeeded,
                      std::uint32_t lastError) override {
    // Kept in the order of the calls, which WriteFile relies on to stop at the first one that ends
    // the query.
    calls_.push_back({std::string(function), std::string(argument), succeeded, lastError});
  }
  void ValueQueried(const void* block, std::string_view subBlock, bool found, const void* value,
                    std::uint32_t length) override {
    // OtherTableHolding calls VerQueryValueA while an event is being handled. Should that call be
    // reported here as well, this line keeps it out of the record and stops the two from calling
    // each other without end.
    if (askingOthers_) return;
    Query query{std::string(subBlock), found, {}, {}};
    if (found && value != nullptr) {
      // The value points into the version block, so its bytes are copied while the block is still
      // at hand. For a string the length can take in the ending zero, which WriteItem cuts off.
      query.bytes.assign(static_cast<const char*>(value), length);
    }
    const auto path = SplitStringPath(subBlock);
    // An entry that is there but empty does not count as holding the item, so the other tables are
    // asked in that case as well.
    const bool holds = found && value != nullptr && *static_cast<const char*>(value) != '\0';
    // Asked now and not when the steps are written, because the block pointer is only at hand
    // during this call.
    if (path && !holds) query.otherTable = OtherTableHolding(block, *path);
    queries_.push_back(std::move(query));
  }

  // Defined below RoadWriter, whose full type it needs.
  [[nodiscard]] Explanation Explain(const ExportEntry& entry, std::string result) const;

 private:
  struct Mapped {
    std::string name;
    std::string path;
    // 0 when the path opened as written, otherwise the errno of the attempt.
    int openError = 0;
  };
  struct Component {
    // Ends in '/', so directory and entry can be joined as they are.
    std::string directory;
    std::string component;
    // The name as the folder spells it, which may differ from component in letter case.
    std::string entry;
    ComponentMatch match;
  };
  struct Choice {
    std::uint64_t languages;
    // 0 when no user's language is known; the JSON then says null.
    std::uint32_t wanted;
    std::uint32_t chosen;
    LanguageChoice why;
  };
  struct Call {
    std::string function;
    std::string argument;
    bool succeeded;
    std::uint32_t lastError;
  };
  struct Query {
    std::string path;
    bool found;
    // Raw bytes, not always text: they also hold the fixed record and the translation table.
    std::string bytes;
    // The first other string table with a non-empty value for this key; looked for only when the
    // table asked for has none.
    std::optional<std::string> otherTable;
  };

  // Asks the same VerQueryValueA for the key in every other table.
  std::optional<std::string> OtherTableHolding(const void* block, const StringPath& path) {
    askingOthers_ = true;
    std::optional<std::string> holder;
    for (const std::string& table : StringTables(block)) {
      // The table that was asked already gave no text. Letter case is ignored because StringTables
      // lowers its names while the path may hold "040904E4".
      if (EqualIgnoringCase(table, path.table)) continue;
      const std::string other = "\\StringFileInfo\\" + table + "\\" + path.key;
      LPVOID value = nullptr;
      UINT length = 0;
      if (VerQueryValueA(block, other.c_str(), &value, &length) != FALSE && value != nullptr &&
          *static_cast<const char*>(value) != '\0') {
        holder = table;
        // Leaves by break and not by return, so that the flag below is cleared again; left set, it
        // would keep all later queries out of the record.
        break;
      }
    }
    askingOthers_ = false;
    return holder;
  }

  // Compares ASCII letters only and without the locale, so the outcome is the same on every
  // system.
  static bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
      };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  }

  ProfileRead pending_;
  std::vector<ProfileRead> reads_;
  std::optional<Mapped> mapped_;
  std::string notRegular_;  // the last file turned away as not regular
  // The walk now being recorded, or after NameSearched the one to show.
  std::vector<Component> components_;
  // The last walk that ended in a missing component and was followed by another.
  std::vector<Component> stopped_;
  bool searching_ = false;
  std::optional<std::string> searchedPath_;
  std::optional<WalkStop> walkStop_;
  std::optional<Choice> choice_;
  std::vector<Call> calls_;
  std::vector<Query> queries_;
  bool askingOthers_ = false;

  // RoadWriter reads the private record directly; it holds a const reference and changes nothing
  // in it.
  friend class RoadWriter;
};

// Turns what the observer saw into steps, noting the first that went wrong.
class RoadWriter {
 public:
  // Keeps a reference, so the observer must outlive the writer.
  explicit RoadWriter(const RoadObserver& seen) : seen_(seen) {}

  // Good for one call, as it moves out_ away. A false from WriteFile means that a cause is already
  // settled and the version item was not reached.
  Explanation Write(const ExportEntry& entry, std::string result) {
    out_.result = std::move(result);
    const ProfileRead* directory = FindRead(kInstallDirectoryKey);
    if (directory != nullptr) WriteProfileRead(*directory, true);
    if (entry.kind == ExportKind::InstallPath) {
      // Takes effect only if the profile read settled nothing: with the key missing, the cause
      // stays "key-missing" although a default text was returned.
      Settle("ok", std::nullopt);
      return std::move(out_);
    }
    if (directory != nullptr) {
      Step("target",
           "target: " + Shown(TargetPath(*directory, entry)) +
               " (the install directory "
               "followed by " +
               std::string(entry.targetFile) + ")",
           {Text("path", TargetPath(*directory, entry))});
    }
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
    // Callers can settle "ok" or a later failure without checking what came before. A missing
    // Win.ini thus stays the cause even if the default directory leads to a good file.
    if (!out_.cause.empty()) return;
    out_.cause = cause;
    // Error 0 is no error and is dropped. An empty optional compares unequal to 0 and passes
    // through still empty.
    out_.error = error != 0U ? error : std::nullopt;
  }

  static std::string Shown(std::string_view text) { return QuotedText(text); }

  // "line N: ", or "found: " where the line is not known (Windows).
  static std::string AtLine(std::uint64_t line) {
    return line == 0 ? "found: " : "line " + std::to_string(line) + ": ";
  }

  // With several reads of one key the first is the one explained. The pointer stays valid because
  // the record no longer grows while steps are written.
  [[nodiscard]] const ProfileRead* FindRead(std::string_view key) const {
    for (const auto& read : seen_.reads_) {
      if (read.key == key) return &read;
    }
    return nullptr;
  }

  static std::string TargetPath(const ProfileRead& read, const ExportEntry& entry) {
    // Joined without adding a separator, so the text of the profile must bring its own: "C:\Pano\"
    // and "a.dll" give "C:\Pano\a.dll".
    return read.text + std::string(entry.targetFile);
  }

  // Writes up to four steps: win.ini, section, key and default. A step is left out when the one
  // before it failed, so a missing section gives no key step. With decides false, as for the
  // fallback text, the steps are written but the cause is left alone.
  void WriteProfileRead(const ProfileRead& read, bool decides) {
    const std::string keyName = read.key;
    {
      if (read.path.empty()) {
        Step("win.ini", "Win.ini: " + std::string(SourceWords(read.source)),
             {Text("source", SourceName(read.source)), Flag("exists", false)});
        if (decides) Settle("win-ini-missing", read.lastError);
      } else {
        std::vector<StepField> fields{Text("path", read.path),
                                      Text("source", SourceName(read.source)),
                                      Flag("exists", read.opened), Flag("regular", read.regular)};
        std::string text =
            "Win.ini: " + read.path + ", " + std::string(SourceWords(read.source)) + ": ";
        if (!read.opened) {
          text += "cannot be opened: " + std::string(std::strerror(read.openError));
          fields.push_back(Text("open_error", std::strerror(read.openError)));
        } else if (!read.regular) {
          text += "not a regular file (a folder, FIFO or device): read as an empty file";
        } else {
          text += "a regular file of " + std::to_string(read.size) + " bytes";
          fields.push_back(Number("size", read.size));
        }
        if (read.lastError != 0) text += ", " + WithError(read.lastError);
        Step("win.ini", text, std::move(fields));
        // A folder or device reads as an empty file, so for the cause it counts like a file that
        // is not there.
        if (decides && (!read.opened || !read.regular)) Settle("win-ini-missing", read.lastError);
      }
      // Only a file that was really read can be said to have or lack a section.
      if (read.opened && read.regular) {
        if (read.section) {
          Step("section",
               "section [" + std::string(kInstallSection) + "]: " + AtLine(read.section->second) +
                   read.section->first,
               {Text("name", kInstallSection), Flag("found", true),
                Number("line", read.section->second), Text("raw", read.section->first)});
        } else {
          Step("section", "section [" + std::string(kInstallSection) + "]: not in the file",
               {Text("name", kInstallSection), Flag("found", false)});
          if (decides) Settle("section-missing", read.lastError);
        }
      }
      if (read.section) {
        // The entry counts only with a '='. A key line without one is still shown with its number,
        // as it explains why an entry the user can see was not used.
        if (read.keyLine && read.keyHasValue) {
          Step("key",
               keyName + ": " + AtLine(read.keyLine->second) + read.keyLine->first + " -> " +
                   Shown(read.text),
               {Text("name", keyName), Flag("found", true), Number("line", read.keyLine->second),
                Text("raw", read.keyLine->first), Text("value", read.text)});
        } else if (read.keyLine) {
          Step("key",
               keyName + ": " + AtLine(read.keyLine->second) + read.keyLine->first +
                   " has no '=', which reads as no entry",
               {Text("name", keyName), Flag("found", false), Number("line", read.keyLine->second),
                Text("raw", read.keyLine->first)});
          if (decides) Settle("key-missing", read.lastError);
        } else {
          Step("key", keyName + ": not in the section",
               {Text("name", keyName), Flag("found", false)});
          if (decides) Settle("key-missing", read.lastError);
        }
      }
    }
    // Independent of the reason above: a missing file, section, key or '=' all end in this step.
    if (!read.fromFile) {
      Step("default", keyName + ": none found, the default text " + Shown(read.text) + " is used",
           {Text("name", keyName), Text("value", read.text)});
    }
  }

  // The name's road to a file and the version functions' answers about it.
  // False when the query ends here.
  bool WriteFile() {
    // Nothing is written here where no name mapping was reported.
    if (seen_.mapped_) WriteUnixPath(*seen_.mapped_);
    const RoadObserver::Call* size = nullptr;
    const RoadObserver::Call* data = nullptr;
    for (const auto& call : seen_.calls_) {
      std::vector<StepField> fields{Text("function", call.function),
                                    Text("argument", call.argument),
                                    Flag("succeeded", call.succeeded)};
      if (!call.succeeded) fields.push_back(Number("last_error", call.lastError));
      Step("call",
           call.function + "(" + Shown(call.argument) +
               "): " + (call.succeeded ? "succeeded" : "failed, " + WithError(call.lastError)),
           std::move(fields));
      // Keeps the last call of each function. Both must be present below, and the error of the
      // size call goes with a stopped walk.
      if (call.function == "GetFileVersionInfoSizeA") size = &call;
      if (call.function == "GetFileVersionInfoA") data = &call;
      if (!call.succeeded) {
        // FailedCall returns true only for a size call with a recorded walk stop. The loop then
        // goes on, and the stop below names the cause more exactly than the error code can.
        if (!FailedCall(call)) return false;
      }
    }
    if (seen_.walkStop_) {
      const WalkWords words = WordsOf(*seen_.walkStop_);
      Step("file", "file: " + std::string(words.text), {Text("stop", words.cause)});
      // The walk knows the reason and the size call the error code, so the cause is made from
      // both; without a size call no error is given.
      Settle(words.cause, size != nullptr ? size->lastError : 0);
      return false;
    }
    if (size == nullptr || data == nullptr) {
      // The module finder turned the name away before the version functions.
      Settle("target-not-found", std::nullopt);
      return false;
    }
    Step("file", "file: a program image with a version resource");
    if (seen_.choice_) WriteChoice(*seen_.choice_);
    return true;
  }

  // Settles the cause of a failed call; false when it ends the query.
  bool FailedCall(const RoadObserver::Call& call) {
    const std::uint32_t code = call.lastError;
    if (call.function == "CreateFileA" || call.function == "LoadLibraryExA" ||
        call.function == "GetFileVersionInfoSizeA") {
      // Settling here would fix a cause from the bare code before the walk stop is looked at, and
      // the first cause holds.
      if (seen_.walkStop_ && call.function == "GetFileVersionInfoSizeA") return true;
      // 2, 3 and the loader's 126 say the file or a folder is missing, as
      // does any code not told apart below.
      if (code == 193 || code == ERROR_ACCESS_DENIED) {
        Step("file", code == ERROR_ACCESS_DENIED ? "file: a folder, or a file that cannot be read"
                                                 : "file: not a program image");
        Settle("not-a-program", code);
      } else if (code == ERROR_RESOURCE_DATA_NOT_FOUND || code == 1813) {
        // An undecided answer counts as no. A yes means the resource exists but cannot be read,
        // which is "bad-version-data" and not "no-version-resource".
        if (HoldsVersionResource(call.argument).value_or(false)) {
          Step("file",
               "file: it holds a version resource (FindResourceA finds it), which the "
               "version functions cannot read");
          Settle("bad-version-data", code);
          return false;
        }
        // On Linux a file that opened and was never walked is no regular file.
        const bool special = seen_.mapped_ && seen_.mapped_->openError == 0 && !seen_.walkStop_;
        Step("file", special
                         ? "file: not a regular file (a FIFO or device): nothing is read from it"
                         : "file: no version resource the version functions can read");
        Settle(special ? "not-a-program" : "no-version-resource", code);
      } else {
        Settle("target-not-found", code);
      }
      return false;
    }
    // Reached by any other function, such as GetFileVersionInfoA: it failed past the point where
    // the file was looked for, so the data is blamed.
    Settle("bad-version-data", code);
    return false;
  }

  // Tells one of three stories: no path at all, found as written, or not found, in which case the
  // search follows component by component.
  void WriteUnixPath(const RoadObserver::Mapped& mapped) {
    if (mapped.path.empty()) {
      Step("unix-path", "on Linux: the name maps to no path (no Wine prefix, or an unknown drive)",
           {Flag("found", false)});
      return;
    }
    if (mapped.openError == 0) {
      Step("unix-path", "on Linux: " + mapped.path + ": found as written",
           {Text("path", mapped.path), Flag("found", true), Text("match", "as-written")});
      return;
    }
    Step("unix-path",
         "on Linux: " + mapped.path + ": " + std::strerror(mapped.openError) +
             (seen_.searchedPath_ ? "; searched without regard to case:" : ""),
         {Text("path", mapped.path), Flag("found", false),
          Text("open_error", std::strerror(mapped.openError))});
    // The folders found as written from the root on are one step.
    std::size_t first = 0;
    // With "/home", "/home/u" and "/home/u/.wine" as written and the fourth component in another
    // letter case, first ends at 3: one step covers the three folders and the fourth gets its own.
    while (first < seen_.components_.size() &&
           seen_.components_[first].match == ComponentMatch::kAsWritten) {
      ++first;
    }
    // Guards the index first - 1, which would wrap around at zero when the first component already
    // differs.
    if (first > 0) {
      const auto& last = seen_.components_[first - 1];
      const std::string reached = last.directory + last.component;
      Step("component", "  " + reached + ": found as written",
           {Text("folder", reached), Text("match", "as-written")});
    }
    // From the first difference on, each component gets a step, even one that is found as written
    // again.
    for (std::size_t i = first; i < seen_.components_.size(); ++i) {
      const auto& c = seen_.components_[i];
      std::vector<StepField> fields{Text("folder", c.directory), Text("component", c.component),
                                    Text("match", MatchName(c.match))};
      std::string text = "  " + c.directory + ": ";
      if (c.match == ComponentMatch::kAsWritten) {
        text += c.component + " found as written";
      } else if (c.match == ComponentMatch::kIgnoringCase) {
        text += c.component + " found as " + c.entry + " (letter case differs)";
        fields.push_back(Text("entry", c.entry));
      } else {
        text += "no " + c.component;
        const auto closest = ClosestEntries(c.directory, c.component);
        if (closest.empty()) {
          text += "; the folder holds nothing close to it";
        } else {
          text += "; closest there:";
          std::string list = "[";
          for (std::size_t n = 0; n < closest.size(); ++n) {
            text += (n == 0 ? " " : ", ") + closest[n];
            list += (n == 0 ? "" : ", ") + Quoted(closest[n]);
          }
          // Already a JSON array, so the field is built directly; Text would turn it into one
          // quoted string.
          fields.push_back({"closest", list + "]"});
        }
      }
      Step("component", text, std::move(fields));
    }
    // An empty searched path means that the search failed; the missing component above then is the
    // last word.
    if (seen_.searchedPath_ && !seen_.searchedPath_->empty()) {
      Step("unix-path", "on Linux: found as " + *seen_.searchedPath_,
           {Text("path", *seen_.searchedPath_), Flag("found", true),
            Text("match", "ignoring-case")});
    }
  }

  void WriteChoice(const RoadObserver::Choice& choice) {
    std::string text = "version resource: " + Hex(choice.chosen, 4) + " of " +
                       std::to_string(choice.languages) + " (" +
                       std::string(ChoiceWords(choice.why));
    // Without a known user's language the sentence ends after the reason.
    if (choice.wanted != 0)
      text += "; the user's language is " + Hex(choice.wanted, 4) + ", " + UserLanguageSource();
    text += ")";
    Step("resource", text,
         {Number("languages", choice.languages),
          Text("chosen", Hex(choice.chosen, 4)),
          Text("why", ChoiceName(choice.why)),
          {"wanted", choice.wanted != 0 ? Quoted(Hex(choice.wanted, 4)) : "null"}});
  }

  // Returns the first query with exactly this path, or null if the block was never asked for it.
  [[nodiscard]] const RoadObserver::Query* FindQuery(std::string_view path) const {
    for (const auto& q : seen_.queries_) {
      if (q.path == path) return &q;
    }
    return nullptr;
  }

  // Explains the answer from the queries recorded: the fixed record first, then the translation
  // table, the strings and, if none of them holds text, the Win.ini fallback. Steps and cause come
  // from the copied bytes, not from a new look at the file.
  void WriteItem(const ExportEntry& entry) {
    const auto* root = FindQuery("\\");
    if (root == nullptr || !root->found || root->bytes.size() < sizeof(VS_FIXEDFILEINFO)) {
      Step("fixed", "fixed record: missing or shorter than its 52 bytes");
      Settle("bad-version-data", std::nullopt);
      return;
    }
    VS_FIXEDFILEINFO fixed{};
    // Copied, not cast, because the bytes of a string need not be aligned for the structure. The
    // size check above makes the copy stay inside them.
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
    // A numeric item is answered from the fixed record, so it needs no string and must not fall
    // through to the fallback below.
    bool anyText = entry.kind == ExportKind::Numeric;
    for (const auto& q : seen_.queries_) {
      const auto path = SplitStringPath(q.path);
      // Skips the root and translation queries, which were dealt with above.
      if (!path) continue;
      const bool holds = q.found && !q.bytes.empty() && q.bytes.front() != '\0';
      // Cuts at the first zero byte. Without one, find gives npos and substr takes the whole text.
      const std::string value = q.bytes.substr(0, q.bytes.find('\0'));
      std::vector<StepField> fields{Text("table", path->table), Text("key", path->key),
                                    Flag("found", q.found)};
      std::string text = path->key + " in table " + path->table + ": ";
      if (holds) {
        text += Shown(value);
        fields.push_back(Text("value", value));
        // One string with text is enough: an about version with an empty ProductVersion and a
        // filled FileVersion is still "ok".
        anyText = true;
      } else {
        text += q.found ? "present but empty" : "not there";
        if (q.otherTable) {
          text += "; table " + *q.otherTable + " of the file holds it, but the translation names " +
                  path->table;
          fields.push_back(Text("near_miss", *q.otherTable));
          // The summary names one table, the first near miss; each string step still names its
          // own.
          if (!out_.nearMiss) out_.nearMiss = q.otherTable;
        }
      }
      Step("string", text, std::move(fields));
    }
    if (entry.kind == ExportKind::AboutVersion) {
      Step("fields", "made from ProductVersion followed by FileVersion");
    }
    if (anyText) {
      Settle("ok", std::nullopt);
      return;
    }
    const ProfileRead* info = FindRead(kInfoFallbackKey);
    // Passed false because the cause depends on whether the result is empty, decided below, and
    // not on where in Win.ini the entry was missing.
    if (info != nullptr) WriteProfileRead(*info, false);
    // Looks at the answer the query really gave, not at the profile read, so the step and the
    // result cannot disagree.
    const bool empty = out_.result.empty();
    Step("fallback", empty ? "fallback: no PNInfoString in Win.ini: the empty text"
                           : "fallback: PNInfoString " + Shown(out_.result));
    Settle(empty ? "empty" : "fallback", std::nullopt);
  }

  void WriteTranslations() {
    const auto* translations = FindQuery("\\VarFileInfo\\Translation");
    // Fewer than four bytes hold no whole entry and count as no table.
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
    // An entry is two 16-bit words, language and code page: bytes 09 04 e4 04 give 0409 and 04e4,
    // joined to "040904e4". The condition leaves out a rest shorter than four bytes and makes both
    // U16 reads below succeed, so they can be dereferenced unchecked.
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      const std::string name = Hex(*bytes.U16(at), 4) + Hex(*bytes.U16(at + 2), 4);
      text += (at == 0 ? " " : ", ") + name;
      list += (at == 0 ? "" : ", ") + Quoted(name);
    }
    text += " (the first entry names the string table read)";
    Step("translation", text, {{"entries", list + "]"}});
  }

  const RoadObserver& seen_;
  Explanation out_;
};

// A fresh writer for each call, so explaining twice does not mix steps or causes.
Explanation RoadObserver::Explain(const ExportEntry& entry, std::string result) const {
  return RoadWriter(*this).Write(entry, std::move(result));
}

// The answer of the observed copy: the same functions the exports call.
std::string RunObserved(const ExportEntry& entry) {
  // Static storage is reused by each call, so calls must not overlap. The text is copied into a
  // string on return and so survives the next one.
  static QueryBuffers buffers;
  static std::array<char, kReadCapacity> installPath{};
  const char* text = nullptr;
  // The kind is a template argument and must be known at compile time, hence one case for each
  // kind and not a single call.
  switch (entry.kind) {
    case ExportKind::InstallPath:
      text = RunInstallPathQuery(installPath);
      break;
    case ExportKind::StringField:
      text = RunVersionQuery<ExportKind::StringField>(entry, buffers);
      break;
    case ExportKind::Numeric:
      text = RunVersionQuery<ExportKind::Numeric>(entry, buffers);
      break;
    case ExportKind::AboutVersion:
      text = RunVersionQuery<ExportKind::AboutVersion>(entry, buffers);
      break;
    // A paste entry is not run here; text stays null and the answer is empty.
    case ExportKind::Paste:
      break;
  }
  return text != nullptr ? text : "";
}

}  // namespace

Explanation ExplainQuery(const ExportEntry& entry) {
  RoadObserver observer;
  // Told to the observer directly, before it is installed, so these reads stand ahead of those the
  // query makes and FindRead meets them first.
  TellSystemProfileRead(observer, kInstallDirectoryKey);
  // Only the version items can end in the fallback text; the install path query never gets that
  // far.
  if (entry.kind != ExportKind::InstallPath) TellSystemProfileRead(observer, kInfoFallbackKey);
  std::string result;
  {
    // The inner scope ends the observation before Explain runs, so that file lookups made while
    // writing steps, such as HoldsVersionResource, do not add to the record being read.
    const trace::ScopedObserver installed(observer);
    result = RunObserved(entry);
  }
  return observer.Explain(entry, std::move(result));
}

// The first line is the verdict, as in "cause: target-not-found, last error 2 (the file was not
// found)"; the steps follow, numbered from 1.
std::string RenderExplanationText(const Explanation& explanation, const std::string& indent) {
  std::string out = indent + "cause: " + explanation.cause;
  if (explanation.error) out += ", " + WithError(*explanation.error);
  if (explanation.nearMiss) out += "; the item is in string table " + *explanation.nearMiss;
  out += '\n';
  for (std::size_t i = 0; i < explanation.steps.size(); ++i) {
    // Step texts can carry raw lines of Win.ini and names from disk, so they go through Printable;
    // the cause is one of a few fixed words.
    out += indent + std::to_string(i + 1) + ". " + Printable(explanation.steps[i].text) + '\n';
  }
  return out;
}

// Appends one object. The keys "error" and "near_miss" are written even without a value, as null,
// so a reader finds the same keys each time.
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
    // Fields become neighbours of "stage" and "text" in the same object, so a field must not take
    // either name.
    for (const auto& field : step.fields) {
      out += ", ";
      AppendJsonString(out, field.name);
      // Copied without quoting, so field.json must already be valid JSON.
      out += ": " + field.json;
    }
    out += '}';
  }
  out += "]}";
}

// A quote inside the text stays as it is, so the result is for reading and not for parsing.
std::string QuotedText(std::string_view text) {
  std::string shown = "\"";
  shown += text;
  shown += '"';
  return shown;
}

// Codes without an entry give an empty text, which WithError takes as the sign to print the number
// alone. The words follow what a code means for the file queries here, so 87 speaks of a FIFO or
// device and not of a parameter.
std::string ErrorMeaning(std::uint32_t code) {
  switch (code) {
    case 2:
      return "the file was not found";
    case 3:
      return "a folder on the path was not found";
    case 5:
      return "access denied: a folder, or a file that cannot be read";
    case 87:
      return "not a file that can be read: a FIFO or device";
    case 122:
      return "the buffer is too small";
    case 126:
      return "the module was not found";
    case 193:
      return "not a valid program image";
    case 1812:
      return "no version resource the version functions can read";
    case 1813:
      return "no resource of that type in the file";
    default:
      return "";
  }
}

}  // namespace gpvi::panoinfo
