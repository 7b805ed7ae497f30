// SPDX-License-Identifier: MIT
// The road a query takes, written down as it is taken: where Win.ini was
// looked for and what it held, which file a Windows name reached and how,
// what the version functions found in the file and the last error each call
// left. The platform appends to a Road; panoinfo --explain reads it.
//
// The code is the same whether a road is written or not: every report is a
// branch on one pointer that only a program linking the pipeline itself
// sets (panoinfo, on its one thread). The shared library's own copy is
// never told of a road, so a plain query pays that branch and nothing else.
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "platform/version/version_block.h"

namespace gpvi::trace {

// One row per value of an enum, in the enum's order: its name in panoinfo's
// JSON and the words the explanation shows.
template <typename Enum>
struct Named {
  Enum value;
  std::string_view name;
  std::string_view words;
};

template <typename Enum, std::size_t kCount>
constexpr bool InEnumOrder(const std::array<Named<Enum>, kCount>& table) {
  for (std::size_t i = 0; i < kCount; ++i) {
    if (static_cast<std::size_t>(table[i].value) != i) return false;
  }
  return true;
}

// The row of `value`; the tables below are checked to be in enum order.
template <typename Enum, std::size_t kCount>
constexpr const Named<Enum>& RowOf(const std::array<Named<Enum>, kCount>& table, Enum value) {
  return table[static_cast<std::size_t>(value)];
}

// Why this Win.ini file was read. kNone stays last.
enum class WinIniSource { kWinIniVariable, kWinePrefix, kHomeWine, kWindowsDirectory, kNone };
inline constexpr std::array kWinIniSources{
    Named<WinIniSource>{WinIniSource::kWinIniVariable, "WININI", "named by WININI"},
    Named<WinIniSource>{WinIniSource::kWinePrefix, "WINEPREFIX", "in the Wine prefix $WINEPREFIX"},
    Named<WinIniSource>{WinIniSource::kHomeWine, "HOME",
                        "in the default Wine prefix $HOME/.wine, as WINEPREFIX is not set"},
    Named<WinIniSource>{WinIniSource::kWindowsDirectory, "windows-directory",
                        "the Win.ini of the Windows directory, which GetProfileStringA reads"},
    Named<WinIniSource>{WinIniSource::kNone, "none",
                        "none: neither WININI, WINEPREFIX nor HOME is set"},
};
static_assert(InEnumOrder(kWinIniSources) &&
              kWinIniSources.size() == static_cast<std::size_t>(WinIniSource::kNone) + 1);

// How one component of a Windows name was found in its Linux folder.
enum class ComponentMatch { kAsWritten, kIgnoringCase, kMissing };
inline constexpr std::array kComponentMatches{
    Named<ComponentMatch>{ComponentMatch::kAsWritten, "as-written", "found as written"},
    Named<ComponentMatch>{ComponentMatch::kIgnoringCase, "ignoring-case",
                          "found in another letter case"},
    Named<ComponentMatch>{ComponentMatch::kMissing, "missing", "not there"},
};
static_assert(InEnumOrder(kComponentMatches) &&
              kComponentMatches.size() == static_cast<std::size_t>(ComponentMatch::kMissing) + 1);

// How the version resource was chosen among the file's resources.
enum class LanguageChoice { kOnlyOne, kExact, kSamePrimary, kNeutral, kFirst };
inline constexpr std::array kLanguageChoices{
    Named<LanguageChoice>{LanguageChoice::kOnlyOne, "only-one", "the only one"},
    Named<LanguageChoice>{LanguageChoice::kExact, "exact", "the user's language"},
    Named<LanguageChoice>{LanguageChoice::kSamePrimary, "same-primary",
                          "the same language as the user's, another region"},
    Named<LanguageChoice>{LanguageChoice::kNeutral, "neutral",
                          "language neutral, none in the user's language"},
    Named<LanguageChoice>{LanguageChoice::kFirst, "first",
                          "the first, none in the user's language nor neutral"},
};
static_assert(InEnumOrder(kLanguageChoices) &&
              kLanguageChoices.size() == static_cast<std::size_t>(LanguageChoice::kFirst) + 1);

// Where the walk of a file to its version block stopped; the name is the
// cause the explanation gives.
enum class WalkStop {
  kFolder,             // a folder: nothing is read from it
  kNotRegular,         // a FIFO, device or socket: nothing is read from it
  kNotImage,           // no "MZ" header pointing at "PE\0\0"
  kDamagedHeaders,     // an image whose headers cannot be read
  kNoResources,        // no resource directory, or one outside every section
  kNoVersionResource,  // resources, but none of type 16
  kDamagedResource,    // a version resource whose directory or data are broken
  kShortBlock,         // a block shorter than its node header
  // Checks the Windows DLL makes before the system's version functions read a file:
  kImageTooLarge,      // SizeOfImage or a section's VirtualSize past the bound
  kDataOutsideImage,   // a data entry's bytes outside the image or the file
  kBlockPastData,      // a root wLength whose 8-bit form does not fit the data read
};
inline constexpr std::array kWalkStops{
    Named<WalkStop>{WalkStop::kFolder, "not-a-program", "a folder: nothing is read from it"},
    Named<WalkStop>{WalkStop::kNotRegular, "not-a-program",
                    "not a regular file (a FIFO or device): nothing is read from it"},
    Named<WalkStop>{WalkStop::kNotImage, "not-a-program",
                    R"(not a program image: no "MZ" header pointing at a "PE" header)"},
    Named<WalkStop>{WalkStop::kDamagedHeaders, "not-a-program",
                    "a program image whose headers are damaged or cut short"},
    Named<WalkStop>{WalkStop::kNoResources, "no-version-resource",
                    "a program image without resources"},
    Named<WalkStop>{WalkStop::kNoVersionResource, "no-version-resource",
                    "a program image with resources, but no version resource (type 16)"},
    Named<WalkStop>{WalkStop::kDamagedResource, "bad-version-data",
                    "its version resource is damaged: a directory or data entry points outside "
                    "the file"},
    Named<WalkStop>{WalkStop::kShortBlock, "bad-version-data",
                    "its version resource is shorter than a version block's header"},
    Named<WalkStop>{WalkStop::kImageTooLarge, "bad-version-data",
                    "an image whose SizeOfImage or a section's VirtualSize is beyond any real "
                    "program's: not handed to the version functions"},
    Named<WalkStop>{WalkStop::kDataOutsideImage, "bad-version-data",
                    "its version resource's data entry names bytes outside the image or the "
                    "file, or too many to convert: not handed to the version functions"},
    Named<WalkStop>{WalkStop::kBlockPastData, "bad-version-data",
                    "its version block's root length claims more than the data read: not "
                    "queried"},
};
static_assert(InEnumOrder(kWalkStops) &&
              kWalkStops.size() == static_cast<std::size_t>(WalkStop::kBlockPastData) + 1);

// A line of Win.ini and its number counted from 1; 0 where the number is
// not known (Windows' own profile functions do not tell it).
struct NumberedLine {
  std::string text;
  std::uint64_t number = 0;
};

// The ANSI code page a Linux profile read took a value's reading from: the
// environment variable and locale that chose it, and the value's bytes
// when they were decoded from it (empty when it only counted the bytes).
struct CodePageRead {
  unsigned codePage = 0;
  std::string variable;  // LC_ALL, LC_CTYPE, LANG; empty: none is set
  std::string locale;
  bool installed = false;  // this machine has that locale
  std::string raw;
};

// One profile read.
struct ProfileRead {
  std::string path;  // empty: there is none (no HOME, or too long)
  WinIniSource source = WinIniSource::kNone;
  bool opened = false;
  int openError = 0;     // errno of the failed open
  bool regular = false;  // what is there is a regular file
  std::optional<std::uint64_t> size;
  std::optional<NumberedLine> section;  // the header that names the wanted section
  std::optional<NumberedLine> keyLine;  // the key's line
  bool keyHasValue = false;             // false: a line without '=', which hides the key
  std::string key;
  bool fromFile = false;  // the answer is the file's text, not the default
  std::string text;       // the answer
  std::optional<CodePageRead> codePage;
  std::uint32_t lastError = 0;
};

// One component of a search without regard to case.
struct Component {
  std::string directory;  // ends in '/'
  std::string component;
  std::string entry;  // the entry taken; empty when missing
  ComponentMatch match = ComponentMatch::kMissing;
};

// A Windows name on its way to a Linux file.
struct NameRoad {
  std::string name;
  std::string path;   // as written; empty: it maps to none
  int openError = 0;  // errno of opening that path; 0: the file is there
  // The searches without regard to case, one a reading of the name, each
  // the components in the order they were matched.
  std::vector<std::vector<Component>> walks;
  std::optional<std::string> found;  // the path the search found; empty: none
};

struct LanguagePick {
  std::uint64_t languages = 0;  // resources of type 16 under the chosen name
  std::uint32_t wanted = 0;     // the user's language; 0 when it was not asked for
  std::uint32_t chosen = 0;
  LanguageChoice why = LanguageChoice::kOnlyOne;
};

// A call of a Windows version function, or of the module functions on
// Windows, with its result and the last error it left.
struct Call {
  std::string function;
  std::string argument;
  bool succeeded = false;
  std::uint32_t lastError = 0;
};

// A VerQueryValueA answer: the path asked and the value's bytes when found.
struct ValueQuery {
  std::string path;
  bool found = false;
  std::string bytes;
};

// The record. The platform calls the appending functions where each step
// happens; the explanation reads the fields afterwards.
class Road {
 public:
  // --- Win.ini
  void WinIniChosen(std::string_view path, WinIniSource source) {
    pending_ = ProfileRead{};
    pending_.path = path;
    pending_.source = source;
    readingWinIni_ = true;
  }
  // `openError` errno of a failed open; 0 when the file opened, or was
  // found but refused as no regular file (`regular` false). `size` when
  // known.
  void WinIniOpened(int openError, bool regular, std::optional<std::uint64_t> size) {
    pending_.opened = openError == 0;
    pending_.openError = openError;
    pending_.regular = regular;
    pending_.size = size;
    readingWinIni_ = false;
  }
  void SectionFound(std::string_view line, std::uint64_t lineNumber) {
    pending_.section = NumberedLine{std::string(line), lineNumber};
  }
  void KeyFound(std::string_view line, std::uint64_t lineNumber, bool hasValue) {
    pending_.keyLine = NumberedLine{std::string(line), lineNumber};
    pending_.keyHasValue = hasValue;
  }
  void CodePageUsed(unsigned codePage, std::string_view variable, std::string_view locale,
                    bool installed, std::string_view raw) {
    pending_.codePage = CodePageRead{codePage, std::string(variable), std::string(locale),
                                     installed, std::string(raw)};
  }
  // Ends the read: the text given, from the file or the default.
  void ProfileAnswered(std::string_view /*section*/, std::string_view key, bool fromFile,
                       std::string_view text, std::uint32_t lastError) {
    pending_.key = key;
    pending_.fromFile = fromFile;
    pending_.text = text;
    pending_.lastError = lastError;
    profileReads.push_back(std::move(pending_));
    pending_ = ProfileRead{};
  }

  // --- Windows names on Linux
  // The name, the path it maps to as written, and errno of opening it (0
  // also when the file is there but refused as no regular file: the walk's
  // stop tells that). A name that is missing as written is searched for
  // next.
  void NameMapped(std::string_view mappedName, std::string_view path, int openError) {
    // A file there that is no regular file was found as written; the walk
    // stops at it.
    if (refusedAtOpen_) {
      openError = 0;
      WalkStopped(*refusedAtOpen_);
      refusedAtOpen_.reset();
    }
    name = NameRoad{std::string(mappedName), std::string(path), openError, {}, std::nullopt};
    searching_ = openError == ENOENT || openError == ENOTDIR;
  }
  // A search begins from its anchor (another reading of the name begins
  // another one).
  void SearchBegun() {
    if (!searching_ || !name) return;
    if (name->walks.empty() || !name->walks.back().empty()) name->walks.emplace_back();
  }
  // One component of the search; only the name's own search is kept.
  void ComponentSearched(std::string_view directory, std::string_view component,
                         std::string_view entry, ComponentMatch match) {
    if (!searching_ || !name) return;
    if (name->walks.empty()) name->walks.emplace_back();
    name->walks.back().push_back(
        {std::string(directory), std::string(component), std::string(entry), match});
  }
  // The path the search found (empty: none).
  void NameSearched(std::string_view path) {
    searching_ = false;
    if (name) name->found = std::string(path);
  }

  // A file that is there but was not opened, as it is no regular file (a
  // folder, a FIFO, a device), told by the opener before the step that
  // asked for it. Win.ini's read tells it itself; a program file's walk
  // stops at it, as mapped or as the search found it.
  void FileNotRegular(std::string_view /*path*/, bool folder) {
    if (readingWinIni_) return;
    const WalkStop stop = folder ? WalkStop::kFolder : WalkStop::kNotRegular;
    if (name) {
      WalkStopped(stop);
    } else {
      refusedAtOpen_ = stop;
    }
  }

  // --- The file and its version resource
  // The first stop of a walk is where it ended.
  void WalkStopped(WalkStop where) {
    if (!walkStop) walkStop = where;
  }
  // A check refused the file before the version functions read it.
  void CheckRefused(std::string_view check) {
    if (!refusedBy) refusedBy = std::string(check);
  }
  void VersionResourceChosen(std::uint64_t languages, std::uint32_t wanted, std::uint32_t chosen,
                             LanguageChoice why) {
    if (!choice) choice = LanguagePick{languages, wanted, chosen, why};
  }
  void FunctionCalled(std::string_view function, std::string_view argument, bool succeeded,
                      std::uint32_t lastError) {
    calls.push_back({std::string(function), std::string(argument), succeeded, lastError});
  }
  // `block` starts with the raw VS_VERSIONINFO on both systems, its root's
  // wLength the bytes it holds: the first one asked is kept.
  void ValueQueried(const void* block, std::string_view subBlock, bool found, const void* value,
                    std::uint32_t length) {
    if (versionBlock.empty() && block != nullptr) {
      const auto* bytes = static_cast<const std::uint8_t*>(block);
      versionBlock.assign(bytes, bytes + version::RootLength(bytes));
    }
    ValueQuery query{std::string(subBlock), found, {}};
    if (found && value != nullptr) query.bytes.assign(static_cast<const char*>(value), length);
    queries.push_back(std::move(query));
  }

  std::vector<ProfileRead> profileReads;
  std::optional<NameRoad> name;
  std::optional<WalkStop> walkStop;
  std::optional<std::string> refusedBy;  // the check that refused the file
  std::optional<LanguagePick> choice;
  std::vector<Call> calls;
  std::vector<ValueQuery> queries;
  std::vector<std::uint8_t> versionBlock;  // the raw block the queries read

 private:
  ProfileRead pending_;
  bool searching_ = false;
  bool readingWinIni_ = false;
  std::optional<WalkStop> refusedAtOpen_;
};

// The road being written, or null: nothing is recorded.
inline Road* recording = nullptr;

// Writes the road of whatever runs on this thread while it lives. Only a
// single-threaded program sets it; the shared library never does.
class ScopedRecording {
 public:
  explicit ScopedRecording(Road& road) : previous_(recording) { recording = &road; }
  ~ScopedRecording() { recording = previous_; }
  ScopedRecording(const ScopedRecording&) = delete;
  ScopedRecording& operator=(const ScopedRecording&) = delete;
  ScopedRecording(ScopedRecording&&) = delete;
  ScopedRecording& operator=(ScopedRecording&&) = delete;

 private:
  Road* previous_;
};

[[nodiscard]] inline bool Recording() noexcept { return recording != nullptr; }

// Runs `tell` on the road when one is written. The code reporting sees no
// difference: nothing thrown reaches it, and errno and the last error are
// as they were. Always inlined, so that with no road the report is one
// branch and nothing of `tell` is built.
template <typename Tell>
[[gnu::always_inline]] inline void Report(Tell&& tell) noexcept {
  if (recording == nullptr) [[likely]] {
    return;
  }
  const int savedErrno = errno;
#if defined(_WIN32)
  const DWORD savedLastError = GetLastError();
#endif
  try {
    tell(*recording);
  } catch (...) {
    // A step not written is a gap in the explanation, never a changed answer.
  }
#if defined(_WIN32)
  SetLastError(savedLastError);
#endif
  errno = savedErrno;
}

// Tells the road the step `kStep` with `arguments`, values already at hand.
// The step runs out of line, so the function reporting keeps its fast way
// out free of the road's code; conversions to the step's parameters (a
// text's length, say) happen only there.
template <auto kStep, typename... Arguments>
[[gnu::noinline, gnu::cold]] void TellOutOfLine(Arguments... arguments) noexcept {
  Report([&](Road& road) { (road.*kStep)(arguments...); });
}

template <auto kStep, typename... Arguments>
[[gnu::always_inline]] inline void Tell(Arguments... arguments) noexcept {
  if (recording != nullptr) [[unlikely]] {
    TellOutOfLine<kStep>(arguments...);
  }
}

}  // namespace gpvi::trace
