// SPDX-License-Identifier: MIT
// The target found afresh by every query of one process: renamed between
// queries, in case only, away and back, or replaced, each query answers
// from where the file is now.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "library/loaded_library.h"
#include "library/temp_install.h"
#include "support/pe_writer.h"

namespace gpvi::test {
namespace {

namespace fs = std::filesystem;

constexpr char kFailure[] = "No Win.ini entry found";

Bytes Program(const std::string& company, std::uint32_t versionMs) {
  return BuildPeWithVersion(TypicalVersion({{"CompanyName", company}}, versionMs, 0));
}

struct RenameStep {
  const char* what;
  std::function<void(const fs::path& dir)> change;
  const char* company;  // TQGetPanoCompanyName
  const char* numeric;  // TQGetPanoFileVersion2
};

TEST(TargetRename, EveryQueryFindsTheFileWhereItIsNow) {
  TempInstall install;
  install.WriteInstallIni();
  const RenameStep steps[] = {
      {"found", [](const fs::path& d) { WriteBytes(d / "Pano.exe", Program("First", 0x00010002)); },
       "First", "1.2.0.0"},
      {"renamed in case", [](const fs::path& d) { fs::rename(d / "Pano.exe", d / "PANO.EXE"); },
       "First", "1.2.0.0"},
      {"renamed away", [](const fs::path& d) { fs::rename(d / "PANO.EXE", d / "Pano.old"); },
       kFailure, kFailure},
      {"renamed back in another case",
       [](const fs::path& d) { fs::rename(d / "Pano.old", d / "pano.exe"); }, "First", "1.2.0.0"},
      {"replaced under the same name",
       [](const fs::path& d) { TempInstall::ReplaceFileAt(d / "pano.exe", Program("Second", 0x00030004)); },
       "Second", "3.4.0.0"},
      {"given back its own name", [](const fs::path& d) { fs::rename(d / "pano.exe", d / "Pano.exe"); },
       "Second", "3.4.0.0"},
  };
  for (const RenameStep& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(install.installDir());
    // Twice each, so that an answer kept from the first query would show.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(LoadedLibrary::Get().Call("TQGetPanoCompanyName"), step.company);
      EXPECT_EQ(LoadedLibrary::Get().Call("TQGetPanoFileVersion2"), step.numeric);
    }
  }
}

}  // namespace
}  // namespace gpvi::test
