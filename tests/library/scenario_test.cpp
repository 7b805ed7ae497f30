// SPDX-License-Identifier: MIT
// The shared scenario table, run against the built library through dlopen.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "library/loaded_library.h"
#include "library/temp_install.h"
#include "support/scenarios.h"
#include "support/scoped_state.h"

namespace gpvi::test {
namespace {

// Runs one row of the shared table per test, the parameter being the row's index. The row is laid
// out in a temporary install, and the process moves into its base folder, where relative targets
// are looked up. Each listed export, unless checked on Windows only, must then answer the expected
// text with the install directory filled in.
class ScenarioTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ScenarioTest, ExportsAnswerAsTheTableSays) {
  const Scenario& scenario = Scenarios()[GetParam()];
  SCOPED_TRACE(scenario.title);
  // The table's answers are Windows' in 1252, as for a U.S. English user.
  const ScopedEnv locale("LC_ALL", "C");
  TempInstall install;
  install.LayOut(scenario);
  const std::string dir = install.installDir().string();
  const ScopedCurrentPath restore;
  std::filesystem::current_path(install.base());

  for (const auto& check : scenario.checks) {
    if (check.where == Platforms::WindowsOnly) continue;
    EXPECT_EQ(LoadedLibrary::Get().Call(check.exportName), WithInstallDir(check.expected, dir))
        << check.exportName;
  }
}

// Test names from the titles, so that a failure names its scenario.
std::string ScenarioName(const ::testing::TestParamInfo<std::size_t>& param) {
  std::string name = std::to_string(param.param) + "_";
  for (char c : Scenarios()[param.param].title) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
    // Index 3 with the title "a - b" gives 3_a_b: the dash is dropped and the second space adds
    // nothing.
    if (c == ' ' && name.back() != '_') name += '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, ScenarioTest, ::testing::Range<std::size_t>(0, Scenarios().size()),
                         ScenarioName);

}  // namespace
}  // namespace gpvi::test
