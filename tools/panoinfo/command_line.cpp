// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <string_view>

#include "exit_codes.h"

namespace gpvi::panoinfo {
namespace {

// Turns panoinfo's arguments into a ParseOutcome, works out the Wine prefix to use and builds the
// --help text. Arguments are read once from left to right: query names and ordinals are looked up
// in kExportCatalogue at once, while --all and --paste are held back until the loop ends, where
// exactly one kind of request must remain. The first error ends the parse with an exit code and
// one line of text. Messages and help take their names and ordinals from the same catalogue as the
// lookups, so they follow a change to it. Letters are compared through unsigned char because
// std::tolower is undefined for negative values.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Returns a reference, so something has to be returned even if the catalogue held no paste entry:
// the first entry then stands in. That needs a catalogue with at least one entry.
const ExportEntry& PasteEntry() {
  for (const auto& entry : kExportCatalogue) {
    if (!IsQuery(entry)) return entry;
  }
  return kExportCatalogue.front();
}

// Starts from a fresh ParseOutcome, so options gathered before the error do not reach the caller:
// next to a non-zero exitCode stand default options.
ParseOutcome Fail(int exitCode, std::string error) {
  ParseOutcome outcome;
  outcome.exitCode = exitCode;
  outcome.error = std::move(error);
  return outcome;
}

// Chooses the message for a failed lookup. The paste export is in the catalogue but is no query,
// so whoever names it is sent to --paste instead of being told that the name is unknown.
std::string UnknownQuery(std::string_view given) {
  const ExportEntry& paste = PasteEntry();
  const std::string pasteOrdinal = std::to_string(paste.ordinal);
  // A plain argument arrives with its "#", the value of --ordinal without it, so both spellings of
  // the ordinal are compared. The comparison is by text: an ordinal with leading zeros gets the
  // general message below.
  if (EqualIgnoringAsciiCase(given, paste.name) || given == "#" + pasteOrdinal ||
      given == pasteOrdinal) {
    return std::string(paste.name) + " (ordinal " + pasteOrdinal +
           ") is not a query; use --paste NAME";
  }
  return "no query named '" + std::string(given) + "' (names and ordinals " +
         QueryOrdinalRange() + ": panoinfo --help)";
}

// Splits "--option=value" so that both spellings of an option with a value work.
struct SplitOption {
  std::string_view name;
  std::optional<std::string_view> inlineValue;
};

SplitOption Split(std::string_view argument) {
  const auto equals = argument.find('=');
  // Only long options are split, and at the first '=': "--ini=a=b" gives the name "--ini" and the
  // value "a=b", while "-j=1" stays whole and is later reported as unknown. "--ini=" gives an
  // empty value, which is not the same as none.
  if (argument.starts_with("--") && equals != std::string_view::npos) {
    return {argument.substr(0, equals), argument.substr(equals + 1)};
  }
  return {argument, std::nullopt};
}

}  // namespace

std::string QueryOrdinalRange() {
  int first = 0;
  int last = 0;
  for (const auto& entry : kExportCatalogue) {
    if (!IsQuery(entry)) continue;
    // Zero means that no query has been seen yet, so the smallest ordinal is found without relying
    // on the order of the catalogue. Ordinals 5, 2 and 9 give "2-9"; a catalogue without queries
    // would give "0-0".
    if (first == 0 || entry.ordinal < first) first = entry.ordinal;
    last = std::max(last, entry.ordinal);
  }
  return std::to_string(first) + "-" + std::to_string(last);
}

// The pointer leads into kExportCatalogue itself, so it can be kept in Options::queries without
// anyone owning it. The paste export is passed over even when its name matches.
const ExportEntry* FindQueryByName(std::string_view name) {
  for (const auto& entry : kExportCatalogue) {
    if (IsQuery(entry) && EqualIgnoringAsciiCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

const ExportEntry* FindQueryByOrdinal(std::string_view digits) {
  // At most three digits are let through, so the number stays below 1000 and from_chars can
  // neither fail nor overflow, which is why its result is not looked at. A sign, a space or an
  // empty text gives nullptr; "007" is read as 7.
  if (digits.empty() || digits.size() > 3 ||
      !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    return nullptr;
  }
  int ordinal = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), ordinal);
  for (const auto& entry : kExportCatalogue) {
    if (IsQuery(entry) && entry.ordinal == ordinal) return &entry;
  }
  return nullptr;
}

ParseOutcome ParseCommandLine(std::span<const char* const> arguments,
                              const HostPlatform& platform) {
  ParseOutcome outcome;
  Options& options = outcome.options;
  bool all = false;
  std::optional<std::string> paste;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Turns a failed lookup into false, so that a null pointer does not get into options.queries.
    // Nothing removes duplicates: a query named twice is listed twice, in the order given.
    const auto addQuery = [&](const ExportEntry* entry) {
      if (entry == nullptr) return false;
      options.queries.push_back(entry);
      return true;
    };

    // After "--" even an argument that begins with a dash is a query name, and a lone "-" is one
    // at any place. The "#" is cut off before the ordinal lookup, so "#" alone becomes an empty
    // text and fails there.
    if (optionsEnded || !argument.starts_with("-") || argument == "-") {
      const ExportEntry* entry = argument.starts_with("#")
                                     ? FindQueryByOrdinal(argument.substr(1))
                                     : FindQueryByName(argument);
      if (!addQuery(entry)) return Fail(kExitUnknownQuery, UnknownQuery(argument));
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }

    const SplitOption split = Split(argument);
    const std::string_view name = split.name;
    const std::optional<std::string_view> inlineValue = split.inlineValue;
    // Prefers the value after '='; otherwise it takes the next argument and moves i past it, so it
    // may be called just once for an option. The next argument is taken whatever it looks like:
    // "--ini --json" names a file "--json".
    const auto takeValue = [&]() -> std::optional<std::string> {
      if (inlineValue) return std::string(*inlineValue);
      if (i + 1 < arguments.size()) return std::string(arguments[++i]);
      return std::nullopt;
    };
    const bool takesValue = name == "--ordinal" || name == "--paste" || name == "--ini" ||
                            name == "--prefix" || name == "--library" || name == "--color";
    // Checked before the options are told apart, so "--json=1" and "--help=x" are refused here and
    // the branches below need not think of an inline value.
    if (!takesValue && inlineValue) {
      return Fail(kExitUsage, "option " + std::string(name) + " takes no value");
    }

    // Help and version end the parse at once, so what follows them is not checked: "--help
    // --bogus" shows the help, while "--bogus --help" fails on the first option.
    if (name == "-h" || name == "--help") {
      options.action = Action::Help;
      return outcome;
    }
    if (name == "-V" || name == "--version") {
      options.action = Action::Version;
      return outcome;
    }
    if (name == "-a" || name == "--all") {
      all = true;
    } else if (name == "-j" || name == "--json") {
      options.json = true;
    } else if (name == "-e" || name == "--explain") {
      options.explain = true;
    } else if (takesValue) {
      auto value = takeValue();
      if (!value) return Fail(kExitUsage, "option " + std::string(name) + " needs a value");
      if (name == "--ordinal") {
        if (!addQuery(FindQueryByOrdinal(*value))) {
          return Fail(kExitUnknownQuery, UnknownQuery(*value));
        }
      } else if (name == "--paste") {
        // paste is an optional rather than a string so that "--paste=" with its empty name still
        // counts as a request. A second --paste is an error, whereas a repeated --ini, --prefix,
        // --library or --color replaces the earlier value.
        if (paste) return Fail(kExitUsage, "--paste takes one name");
        paste = std::move(*value);
      } else if (name == "--ini" || name == "--prefix") {
        // Whether the platform has the option at all is settled before its value is looked at, so
        // "--ini=" gets this answer too where the Wine options are not offered.
        if (!platform.offersWineOptions) {
          return Fail(kExitUsage, std::string(name) +
                                      " is not offered here: the library reads the Win.ini "
                                      "Windows reads (see panoinfo --help)");
        }
        if (value->empty()) {
          return Fail(kExitUsage, std::string(name) +
                                      (name == "--ini" ? " needs a file name" : " needs a folder"));
        }
        (name == "--ini" ? options.iniFile : options.winePrefix) = std::move(*value);
      } else if (name == "--library") {
        if (value->empty()) return Fail(kExitUsage, "--library needs a path");
        options.libraryPath = std::move(*value);
      } else if (*value == "auto") {
        options.color = ColorWhen::Auto;
      } else if (*value == "always") {
        options.color = ColorWhen::Always;
      } else if (*value == "never") {
        options.color = ColorWhen::Never;
      } else {
        return Fail(kExitUsage, "--color takes auto, always or never");
      }
    } else {
      return Fail(kExitUsage, "unknown option " + std::string(argument) + " (see panoinfo --help)");
    }
  }

  // Counts kinds of request, not arguments: three query names are one request, and three names
  // with --all are two. The check waits for the end of the loop because the kinds may come in any
  // order.
  const int requests = (all ? 1 : 0) + (paste ? 1 : 0) + (options.queries.empty() ? 0 : 1);
  if (requests == 0) return Fail(kExitUsage, "nothing to ask: give query names, --all or --paste NAME (see panoinfo --help)");
  if (requests > 1) return Fail(kExitUsage, "give query names, --all or --paste NAME, not several of them");
  if (paste && options.explain) return Fail(kExitUsage, "--explain explains queries, not --paste");
  if (all) {
    options.action = Action::All;
  } else if (paste) {
    options.action = Action::Paste;
    options.pasteName = std::move(*paste);
  } else {
    options.action = Action::Queries;
  }
  return outcome;
}

std::optional<std::string> ChosenWinePrefix(const Options& options,
                                            bool environmentNamesPrefix) {
  // An explicit prefix wins even over the environment. Without one, a prefix is derived from the
  // file name only if the environment names none.
  if (options.winePrefix) return options.winePrefix;
  if (!options.iniFile || environmentNamesPrefix) return std::nullopt;
  // Taken as written, not normalised: "..", "." and links mean to the
  // library what they mean to the system. Split by hand rather than with
  // std::filesystem, which would more than double panoinfo.exe.
  std::string_view rest = *options.iniFile;
  // Takes the path apart from its end. "/home/u/p/drive_c/Windows/win.ini" loses "win.ini",
  // "Windows" and "drive_c" in turn and leaves "/home/u/p". A part that differs in more than
  // letter case means that the file lies in no prefix, and nothing is returned.
  for (const std::string_view expected : {"win.ini", "windows", "drive_c"}) {
    const std::size_t slash = rest.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    if (!EqualIgnoringAsciiCase(name, expected)) return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash);
  }
  // An empty rest has two origins: "/drive_c/windows/win.ini" was cut at its first character, and
  // "drive_c/windows/win.ini" had no slash left to cut at. The first character of the whole path
  // tells them apart.
  if (!rest.empty()) return std::string(rest);
  // "drive_c/..." lies in the current folder, "/drive_c/..." in the root.
  return options.iniFile->front() == '/' ? std::string("/") : std::string(".");
}

namespace {

std::string OptionsHelp(const HostPlatform& platform) {
  const std::string range = QueryOrdinalRange();
  std::string text =
      "  NAME...            call these queries (letter case ignored), one text a line\n"
      "  #N, --ordinal N    call the query with ordinal N (" + range + ")\n"
      "  -a, --all          every query, ordinals " + range + ", as a table\n"
      "      --paste NAME   the call text PasteFunc writes for NAME\n"
      "  -j, --json         print one JSON object instead of text\n"
      "  -e, --explain      with each answer, the road the query took (Win.ini, the\n"
      "                     file, its version resource) and the cause of the answer\n";
  if (platform.offersWineOptions) {
    text +=
        "      --prefix DIR   read the Wine prefix DIR: its Win.ini and its drives, C:\n"
        "                     among them (sets WINEPREFIX)\n"
        "      --ini FILE     make the library read FILE as Win.ini (sets WININI); C:\n"
        "                     is still the Wine prefix's, but when FILE is\n"
        "                     P/drive_c/windows/win.ini and neither --prefix nor\n"
        "                     WINEPREFIX names a prefix, the prefix is P\n";
  }
  text += platform.libraryOptionHelp;
  text +=
      "      --color WHEN   mark failure texts: auto (on a terminal), always, never\n"
      "  -h, --help         this text\n"
      "  -V, --version      panoinfo's version\n";
  return text;
}

// Describes the output formats to script writers, so a change to the JSON keys or to the status
// words has to be made here as well. The doubled backslashes print as one.
constexpr std::string_view kOutputHelp =
    "In the table, \"No Win.ini entry found\" and the empty text are dimmed on a\n"
    "terminal; control characters show as \\xNN. In JSON, every query has\n"
    "\"ordinal\", \"name\", \"result\" and \"status\" (\"ok\", \"no-entry\" or \"empty\");\n"
    "bytes that are not valid UTF-8 appear as \\u00XX (their Latin-1 reading), and\n"
    "such a result also has \"result_hex\", its exact bytes. With --explain each\n"
    "query also has \"explain\": \"cause\", \"error\" (the Windows last-error code of\n"
    "the step that failed, or null), \"near_miss\" and \"steps\".\n";

// A script asks "is it installed?" by the status alone: 7 tells it apart
// from an answer (0) and from a broken call (2 to 6).
constexpr std::string_view kExitCodesHelp =
    "Exit codes:\n"
    "  0  success\n"
    "  1  --paste: NAME matches no query\n"
    "  2  usage error\n"
    "  3  unknown query name or ordinal\n"
    "  4  the library can't be loaded\n"
    "  5  the library lacks an export that was asked for\n"
    "  6  writing the output failed\n"
    "  7  a query answered \"No Win.ini entry found\": what it asks about is not\n"
    "     installed where the library looks (all answers are printed as ever)\n";

}  // namespace

std::string HelpText(const HostPlatform& platform) {
  std::string text =
      "Usage: panoinfo [OPTIONS] NAME|#ORDINAL...\n"
      "       panoinfo [OPTIONS] --all\n"
      "       panoinfo [OPTIONS] --paste NAME\n"
      "\n";
  text += platform.loadingSummary;
  text += '\n';
  text += OptionsHelp(platform);
  text += '\n';
  if (!platform.offersWineOptions) {
    text +=
        "There is no --ini here, and no --prefix: the library asks Windows, which\n"
        "reads the Win.ini of the Windows directory.\n"
        "\n";
  }
  text += platform.environmentHelp;
  text += '\n';
  text += kOutputHelp;
  text += '\n';
  text += kExitCodesHelp;
  text += "\nQueries:\n";
  for (const auto& entry : kExportCatalogue) {
    if (!IsQuery(entry)) continue;
    // Pads the ordinal so that the names line up: "  #7   " and "  #12  " are both seven
    // characters wide. An ordinal of three digits would push its name one column to the right.
    text += "  #" + std::to_string(entry.ordinal) + (entry.ordinal < 10 ? "   " : "  ");
    text += entry.name;
    text += '\n';
  }
  return text;
}

}  // namespace gpvi::panoinfo
