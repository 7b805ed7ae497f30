// SPDX-License-Identifier: MIT
// Win.ini files that are huge, hold NUL bytes or are not files at all
// (tests/support/hostile_win_ini.h), through the library as a host calls
// it, each in a guarded child: the key is found where it is there to find,
// the default text comes back otherwise, at once and without the file held
// whole in memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "hostile/guarded_child.h"
#include "hostile/open_ways.h"
#include "library/loaded_library.h"
#include "library/temp_install.h"
#include "support/hostile_win_ini.h"

namespace gpvi::test {
namespace {

namespace fs = std::filesystem;

constexpr char kDefault[] = "No Win.ini entry found";
constexpr char kSection[] = "[Quorvel Install]\nInstallDirectory=C:\\Quorvel\n";

// Every row under both ways of opening the file.
class HostileWinIniTest : public ::testing::TestWithParam<std::tuple<OpenWay, std::size_t>> {
 protected:
  static void SetUpTestSuite() { (void)LoadedLibrary::Get(); }
};

TEST_P(HostileWinIniTest, InstallPathAnswersAtOnceWithinBoundedMemory) {
  const auto [way, index] = GetParam();
  const HostileWinIni& row = HostileWinIniCases()[index];
  TempInstall install;  // points WININI at its own win.ini
  row.make(install.iniPath());
  ASSERT_FALSE(HasFatalFailure());

  const ChildOutcome outcome = RunGuarded([way = way] {
    return TakeOpenWayInChild(way) ? LoadedLibrary::Get().Call("TQGetPanoInstallPath")
                                   : "no seccomp filter";
  });
  ASSERT_TRUE(outcome.finished) << "the query did not return";
  ASSERT_TRUE(outcome.exitedCleanly) << "the query crashed or a sanitizer stopped it";
  EXPECT_EQ(outcome.text, row.value.value_or(kDefault));
  EXPECT_LT(outcome.peakGrowthKiB, kMemoryBoundKiB) << "Win.ini held whole?";
  RecordProperty("peak_growth_kib", std::to_string(outcome.peakGrowthKiB));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileWinIniTest,
    ::testing::Combine(::testing::ValuesIn(kOpenWays),
                       ::testing::Range<std::size_t>(0, HostileWinIniCases().size())),
    [](const auto& row) {
      return std::string(HostileWinIniCases()[std::get<1>(row.param)].name) + "_" +
             OpenWayName(std::get<0>(row.param));
    });

// A version query whose Win.ini is not a file names no install: the load
// fails as for any missing program.
TEST(HostileWinIni, VersionQueryOverAFifoFailsAtOnce) {
  (void)LoadedLibrary::Get();
  TempInstall install;
  ASSERT_EQ(mkfifo(install.iniPath().c_str(), 0644), 0);
  const ChildOutcome outcome =
      RunGuarded([] { return LoadedLibrary::Get().Call("TQGetPanoFileVersion1"); });
  ASSERT_TRUE(outcome.exitedCleanly);
  EXPECT_EQ(outcome.text, kDefault);
}

TEST(HostileWinIni, UnreadableFileGivesTheDefault) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  (void)LoadedLibrary::Get();
  TempInstall install;
  WriteText(install.iniPath(), kSection);
  fs::permissions(install.base(), fs::perms::owner_all | fs::perms::others_exec);
  const auto query = [] { return LoadedLibrary::Get().Call("TQGetPanoInstallPath"); };

  fs::permissions(install.iniPath(), fs::perms::owner_read | fs::perms::others_read);
  const ChildOutcome readable = RunGuardedAs(kNobody, query);
  ASSERT_TRUE(readable.exitedCleanly);
  EXPECT_EQ(readable.text, "C:\\Quorvel") << "the user cannot reach the file at all";

  fs::permissions(install.iniPath(), fs::perms::none);
  const ChildOutcome unreadable = RunGuardedAs(kNobody, query);
  ASSERT_TRUE(unreadable.exitedCleanly);
  EXPECT_EQ(unreadable.text, kDefault);
}

}  // namespace
}  // namespace gpvi::test
