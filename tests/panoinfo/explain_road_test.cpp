// SPDX-License-Identifier: MIT
// The explanation of a written road, for roads no fixture on this system
// reaches: a check that refuses the file before the version functions (the
// DLL's), and a name read more than once, where the reading shown must be
// the one that says where the name was lost.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "explain.h"
#include "platform/trace.h"
#include "queries/export_catalogue.h"

namespace gpvi::panoinfo {
namespace {

using trace::ComponentMatch;

const ExportEntry& CompanyName() { return kExportCatalogue[3]; }

// A road whose Win.ini names /inst as the install directory.
trace::Road InstalledRoad() {
  trace::Road road;
  road.WinIniChosen("/w/win.ini", trace::WinIniSource::kWinIniVariable);
  road.WinIniOpened(0, true, std::nullopt);
  road.SectionFound("[Quorvel Install]", 1);
  road.KeyFound("InstallDirectory=/inst", 2, true);
  road.ProfileAnswered("Quorvel Install", "InstallDirectory", true, "/inst", 0);
  return road;
}

std::string AllText(const Explanation& explanation) {
  std::string text;
  for (const auto& step : explanation.steps) {
    text += step.text;
    text += '\n';
  }
  return text;
}

struct RoadCase {
  const char* title;
  void (*write)(trace::Road&);
  const char* cause;
  std::optional<std::uint32_t> error;
  const char* shown;
};

const RoadCase kCases[] = {
    {"a check refuses the file, the size call fails",
     [](trace::Road& road) {
       road.FunctionCalled("CreateFileA", "/inst\\Pano.exe", true, 0);
       road.CheckRefused("a data entry past the image");
       road.FunctionCalled("GetFileVersionInfoSizeA", "/inst\\Pano.exe", false, 1812);
     },
     "bad-version-data", 1812U,
     "file: refused before the version functions read it: a data entry past the image"},
    {"a check refuses the file before any version function",
     [](trace::Road& road) {
       road.FunctionCalled("CreateFileA", "/inst\\Pano.exe", true, 0);
       road.CheckRefused("a section larger than the image");
     },
     "bad-version-data", std::nullopt, "refused before the version functions read it"},
    {"found by the search, then no regular file",
     [](trace::Road& road) {
       road.NameMapped("/inst\\Pano.exe", "/inst/Pano.exe", ENOENT);
       road.SearchBegun();
       road.ComponentSearched("/", "inst", "inst", ComponentMatch::kAsWritten);
       road.ComponentSearched("/inst/", "Pano.exe", "pano.exe", ComponentMatch::kIgnoringCase);
       road.NameSearched("/inst/pano.exe");
       road.WalkStopped(trace::WalkStop::kNotRegular);
       road.FunctionCalled("GetFileVersionInfoSizeA", "/inst\\Pano.exe", false, 1812);
     },
     "not-a-program", 1812U, "file: not a regular file (a FIFO or device)"},
    // The Unix reading loses the name at Pano.exe; its folder is then looked
    // up again, and the Windows reading stops short. The first says where.
    {"three readings, none finds the name",
     [](trace::Road& road) {
       road.NameMapped("/inst/Pano.exe", "/inst/Pano.exe", ENOENT);
       road.SearchBegun();
       road.ComponentSearched("/", "inst", "inst", ComponentMatch::kAsWritten);
       road.ComponentSearched("/inst/", "Pano.exe", "", ComponentMatch::kMissing);
       road.SearchBegun();
       road.ComponentSearched("/", "inst", "inst", ComponentMatch::kAsWritten);
       road.SearchBegun();
       road.ComponentSearched("/c/", "inst", "INST", ComponentMatch::kIgnoringCase);
       road.NameSearched("");
       road.FunctionCalled("GetFileVersionInfoSizeA", "/inst/Pano.exe", false, 2);
     },
     "target-not-found", 2U, "  /inst/: no Pano.exe"},
    {"a later reading finds the name",
     [](trace::Road& road) {
       road.NameMapped("/inst/Pano.exe", "/inst/Pano.exe", ENOENT);
       road.SearchBegun();
       road.ComponentSearched("/", "inst", "", ComponentMatch::kMissing);
       road.SearchBegun();
       road.ComponentSearched("/c/", "inst", "INST", ComponentMatch::kIgnoringCase);
       road.ComponentSearched("/c/INST/", "Pano.exe", "Pano.exe", ComponentMatch::kAsWritten);
       road.NameSearched("/c/INST/Pano.exe");
       road.FunctionCalled("GetFileVersionInfoSizeA", "/inst/Pano.exe", false, 1812);
     },
     "no-version-resource", 1812U, "  /c/: inst found as INST (letter case differs)"},
};

class RoadTest : public ::testing::TestWithParam<RoadCase> {};

TEST_P(RoadTest, NamesItsCauseAndShowsTheStep) {
  const RoadCase& c = GetParam();
  trace::Road road = InstalledRoad();
  c.write(road);
  const Explanation explanation = ExplainRoad(CompanyName(), road, kNoWinIniEntry);
  EXPECT_EQ(explanation.cause, c.cause) << AllText(explanation);
  EXPECT_EQ(explanation.error, c.error) << AllText(explanation);
  EXPECT_NE(AllText(explanation).find(c.shown), std::string::npos) << AllText(explanation);
}

INSTANTIATE_TEST_SUITE_P(Table, RoadTest, ::testing::ValuesIn(kCases));

// Only the name's own search is written: the look at a parent folder that
// gives a missing file's last error comes after it and is no reading.
TEST(Road, KeepsOnlyTheNamesOwnSearch) {
  trace::Road road;
  road.NameMapped("/inst/Pano.exe", "/inst/Pano.exe", ENOENT);
  road.SearchBegun();
  road.ComponentSearched("/", "inst", "", ComponentMatch::kMissing);
  road.NameSearched("");
  road.SearchBegun();
  road.ComponentSearched("/", "inst", "", ComponentMatch::kMissing);
  ASSERT_TRUE(road.name);
  ASSERT_EQ(road.name->walks.size(), 1U);
  EXPECT_EQ(road.name->walks[0].size(), 1U);
}

}  // namespace
}  // namespace gpvi::panoinfo
