// The command line as each system's panoinfo reads it: Windows has no --ini,
// and its --help says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "exit_codes.h"

namespace gpvi::panoinfo {
namespace {

// Feeds the parser and the help text two made-up platforms that differ only in offersIniOption, so
// the behaviour of both systems is tested on whichever one runs the tests. The other two texts
// stay empty because no expectation looks at them.
const HostPlatform kWithIni{.offersIniOption = true, .loadingSummary = "", .libraryOptionHelp = ""};
const HostPlatform kWithoutIni{.offersIniOption = false, .loadingSummary = "", .libraryOptionHelp = ""};

ParseOutcome Parse(const std::vector<const char*>& arguments, const HostPlatform& platform) {
  return ParseCommandLine(arguments, platform);
}

TEST(CommandLine, IniIsAUsageErrorWhereTheSystemReadsItsOwnWinIni) {
  const auto linux = Parse({"--ini", "x.ini", "#2"}, kWithIni);
  EXPECT_EQ(linux.exitCode, kExitOk);
  EXPECT_EQ(linux.options.iniFile, "x.ini");

  // Both spellings must be refused with the same message, the value as its own argument and the
  // value joined by '='.
  for (const auto& arguments : {std::vector<const char*>{"--ini", "x.ini", "#2"},
                                std::vector<const char*>{"--ini=x.ini", "#2"}}) {
    const auto windows = Parse(arguments, kWithoutIni);
    EXPECT_EQ(windows.exitCode, kExitUsage);
    EXPECT_EQ(windows.error,
              "--ini is not offered here: the library reads the Win.ini Windows reads "
              "(see panoinfo --help)");
  }
}

TEST(CommandLine, HelpOffersIniOnlyWhereItWorks) {
  EXPECT_NE(HelpText(kWithIni).find("--ini FILE"), std::string::npos);
  const std::string windows = HelpText(kWithoutIni);
  // Looks for the option's entry, not for --ini alone, which the explaining sentence contains too.
  EXPECT_EQ(windows.find("--ini FILE"), std::string::npos);
  EXPECT_NE(windows.find("There is no --ini here"), std::string::npos);
}

}  // namespace
}  // namespace gpvi::panoinfo
