// SPDX-License-Identifier: MIT
// The command line as each system's panoinfo reads it: Windows has no --ini
// or --prefix, and its --help says why; the Wine prefix panoinfo chooses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "exit_codes.h"

namespace gpvi::panoinfo {
namespace {

const HostPlatform kWithIni{
    .offersWineOptions = true, .loadingSummary = "", .libraryOptionHelp = "", .environmentHelp = ""};
const HostPlatform kWithoutIni{
    .offersWineOptions = false, .loadingSummary = "", .libraryOptionHelp = "", .environmentHelp = ""};

ParseOutcome Parse(const std::vector<const char*>& arguments, const HostPlatform& platform) {
  return ParseCommandLine(arguments, platform);
}

TEST(CommandLine, WineOptionsAreUsageErrorsWhereTheSystemReadsItsOwnWinIni) {
  const auto linux = Parse({"--ini", "x.ini", "--prefix=p", "#2"}, kWithIni);
  EXPECT_EQ(linux.exitCode, kExitOk);
  EXPECT_EQ(linux.options.iniFile, "x.ini");
  EXPECT_EQ(linux.options.winePrefix, "p");

  for (const std::string option : {"--ini", "--prefix"}) {
    const std::string inlineValue = option + "=x";
    for (const auto& arguments : {std::vector<const char*>{option.c_str(), "x", "#2"},
                                  std::vector<const char*>{inlineValue.c_str(), "#2"}}) {
      const auto windows = Parse(arguments, kWithoutIni);
      EXPECT_EQ(windows.exitCode, kExitUsage);
      EXPECT_EQ(windows.error, option +
                                   " is not offered here: the library reads the Win.ini Windows "
                                   "reads (see panoinfo --help)");
    }
  }
}

TEST(CommandLine, HelpOffersWineOptionsOnlyWhereTheyWork) {
  for (const std::string option : {"--ini FILE", "--prefix DIR"}) {
    EXPECT_NE(HelpText(kWithIni).find(option), std::string::npos) << option;
    EXPECT_EQ(HelpText(kWithoutIni).find(option), std::string::npos) << option;
  }
  EXPECT_NE(HelpText(kWithoutIni).find("There is no --ini here, and no --prefix"),
            std::string::npos);
}

struct PrefixCase {
  std::optional<std::string> prefix;  // --prefix
  std::optional<std::string> ini;     // --ini
  bool environmentNamesPrefix;
  std::optional<std::string> chosen;
};

// --prefix wins; --ini FILE of a prefix's own Win.ini brings its prefix,
// unless WINEPREFIX already names one; any other FILE brings none.
TEST(CommandLine, ChosenWinePrefix) {
  const std::vector<PrefixCase> cases = {
      {"/p", std::nullopt, false, "/p"},
      {"/p", "/q/drive_c/windows/win.ini", false, "/p"},
      {"/p", std::nullopt, true, "/p"},
      {std::nullopt, "/q/drive_c/windows/win.ini", false, "/q"},
      {std::nullopt, "/q/drive_c/windows/win.ini", true, std::nullopt},
      {std::nullopt, "rel/q/Drive_C/WINDOWS/Win.INI", false, "rel/q"},
      {std::nullopt, "/q/../r/drive_c/windows/win.ini", false, "/q/../r"},
      {std::nullopt, "drive_c/windows/win.ini", false, "."},
      {std::nullopt, "/drive_c/windows/win.ini", false, "/"},
      {std::nullopt, "/q/drive_c/windows/system.ini", false, std::nullopt},
      {std::nullopt, "/q/drive_c/win.ini", false, std::nullopt},
      {std::nullopt, "/q/drive_d/windows/win.ini", false, std::nullopt},
      {std::nullopt, "/q/drive_c/windows/win.ini/", false, std::nullopt},
      {std::nullopt, "win.ini", false, std::nullopt},
      {std::nullopt, std::nullopt, false, std::nullopt},
  };
  for (const PrefixCase& row : cases) {
    Options options;
    options.winePrefix = row.prefix;
    options.iniFile = row.ini;
    EXPECT_EQ(ChosenWinePrefix(options, row.environmentNamesPrefix), row.chosen)
        << row.prefix.value_or("-") << " " << row.ini.value_or("-") << " "
        << row.environmentNamesPrefix;
  }
}

}  // namespace
}  // namespace gpvi::panoinfo
