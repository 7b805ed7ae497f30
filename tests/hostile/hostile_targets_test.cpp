// SPDX-License-Identifier: MIT
// Program files that are not what they claim, through the library as a host
// calls it: each query answers at once, in bounded memory, with the failure
// text where the version data cannot be had and with the true value where
// the file's own bytes contradict a lying claim.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "hostile/guarded_child.h"
#include "hostile/open_ways.h"
#include "library/loaded_library.h"
#include "library/temp_install.h"
#include "support/pe_writer.h"
#include "support/pe_corruptions.h"
#include "support/scenarios.h"

namespace gpvi::test {
namespace {

namespace fs = std::filesystem;

constexpr char kFailure[] = "No Win.ini entry found";

using Make = std::function<void(const fs::path& target)>;

Make Symlink(const fs::path& to) {
  return [to](const fs::path& target) { fs::create_symlink(to, target); };
}

// What the string query (TQGetPanoFileVersion1) answers; the numeric one
// fails with it or answers the record's version.
struct TargetRow {
  std::string name;
  Make make;
  const char* expected;
};

const char* Expected(CorruptionOutcome outcome) {
  switch (outcome) {
    case CorruptionOutcome::Fails:
    case CorruptionOutcome::NoRecord:
      return kFailure;
    case CorruptionOutcome::Reads:
      return kCorruptionFileVersion;
    case CorruptionOutcome::NoTranslation:
      // The reader falls back to 0409/1252, which names no table here.
      return "";
  }
  return kFailure;
}

const std::vector<TargetRow>& TargetRows() {
  static const std::vector<TargetRow> rows = [] {
    std::vector<TargetRow> table;
    // Not a regular file.
    table.push_back({"Directory", [](const fs::path& t) { fs::create_directory(t); }, kFailure});
    table.push_back({"Fifo", [](const fs::path& t) { ASSERT_EQ(mkfifo(t.c_str(), 0644), 0); },
                     kFailure});
    table.push_back({"DevZero", Symlink("/dev/zero"), kFailure});
    table.push_back({"SymlinkLoop", Symlink("Pano.exe"), kFailure});
    table.push_back({"SymlinkPairLoop",
                     [](const fs::path& t) {
                       fs::create_symlink("other.exe", t);
                       fs::create_symlink("Pano.exe", t.parent_path() / "other.exe");
                     },
                     kFailure});
    // Damaged and lying program files, the table the version functions'
    // own tests run too.
    for (const PeCorruption& row : PeCorruptions()) {
      table.push_back({row.name,
                       [&row](const fs::path& t) { WriteBytes(t, BuildCorruptedPe(row)); },
                       Expected(row.outcome)});
    }
    return table;
  }();
  return rows;
}

// Every row under both ways of opening the file.
class HostileTargetTest : public ::testing::TestWithParam<std::tuple<OpenWay, std::size_t>> {
 protected:
  static void SetUpTestSuite() { (void)LoadedLibrary::Get(); }
};

TEST_P(HostileTargetTest, QueriesAnswerAtOnceWithinBoundedMemory) {
  const auto [way, index] = GetParam();
  const TargetRow& row = TargetRows()[index];
  TempInstall install;
  install.WriteIni(WithInstallDir(InstallIni(), install.installDir().string()));
  row.make(install.installDir() / "Pano.exe");
  ASSERT_FALSE(HasFatalFailure());

  for (const char* query : {"TQGetPanoFileVersion1", "TQGetPanoFileVersion2"}) {
    SCOPED_TRACE(query);
    const ChildOutcome outcome = RunGuarded([query, way = way] {
      return TakeOpenWayInChild(way) ? LoadedLibrary::Get().Call(query) : "no seccomp filter";
    });
    ASSERT_TRUE(outcome.finished) << "the query did not return";
    ASSERT_TRUE(outcome.exitedCleanly) << "the query crashed or a sanitizer stopped it";
    EXPECT_LT(outcome.peakGrowthKiB, kMemoryBoundKiB);
    RecordProperty("peak_growth_kib", std::to_string(outcome.peakGrowthKiB));
    if (std::string(query) == "TQGetPanoFileVersion1") {
      EXPECT_EQ(outcome.text, row.expected);
    } else if (std::string(row.expected) == kFailure) {
      EXPECT_EQ(outcome.text, kFailure);
    } else {
      EXPECT_EQ(outcome.text, kCorruptionNumericVersion);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileTargetTest,
                         ::testing::Combine(::testing::ValuesIn(kOpenWays),
                                            ::testing::Range<std::size_t>(0, TargetRows().size())),
                         [](const auto& row) {
                           return std::string(TargetRows()[std::get<1>(row.param)].name) + "_" +
                                  OpenWayName(std::get<0>(row.param));
                         });

// Rights are checked by the kernel for the caller's user, and root passes
// every check, so the row runs as a user without rights in a child.
TEST(HostileTargetPermissions, UnreadableFileFailsWhereAReadableOneAnswers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  (void)LoadedLibrary::Get();
  TempInstall install;
  install.WriteIni(WithInstallDir(InstallIni(), install.installDir().string()));
  const fs::path target = install.installDir() / "Pano.exe";
  WriteBytes(target, BuildCorruptedPe(PeCorruptions().front()));
  for (const fs::path& dir : {install.base(), install.installDir()}) {
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  }
  fs::permissions(install.iniPath(), fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
  const auto query = [] { return LoadedLibrary::Get().Call("TQGetPanoFileVersion1"); };

  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const ChildOutcome readable = RunGuardedAs(kNobody, query);
  ASSERT_TRUE(readable.exitedCleanly);
  EXPECT_EQ(readable.text, kCorruptionFileVersion) << "the user cannot reach the install at all";

  fs::permissions(target, fs::perms::none);
  const ChildOutcome unreadable = RunGuardedAs(kNobody, query);
  ASSERT_TRUE(unreadable.exitedCleanly);
  EXPECT_EQ(unreadable.text, kFailure);
}

}  // namespace
}  // namespace gpvi::test
