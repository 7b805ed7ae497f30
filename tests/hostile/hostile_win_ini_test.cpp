// Win.ini files that are huge, hold NUL bytes or are not files at all,
// through the library as a host calls it: the key is found where it is
// there to find, the default text comes back otherwise, at once and without
// the file held whole in memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "hostile/guarded_child.h"
#include "library/loaded_library.h"
#include "library/temp_install.h"

namespace gpvi::test {
namespace {

namespace fs = std::filesystem;

constexpr char kDefault[] = "No Win.ini entry found";
constexpr char kDirectory[] = "C:\\Quorvel";
constexpr char kSection[] = "[Quorvel Install]\nInstallDirectory=C:\\Quorvel\n";

// Writes `fillerBytes` of filler lines in large buffered writes, then
// `tail`: a big file in a fraction of a second.
void WriteFilledIni(const fs::path& path, std::uint64_t fillerBytes, const std::string& tail) {
  std::string chunk;
  const std::string line = "; filler, and a key that is not the one: InstallDirectory=no\n";
  while (chunk.size() + line.size() <= (1U << 20U)) chunk += line;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  for (std::uint64_t written = 0; written < fillerBytes; written += chunk.size()) {
    ASSERT_EQ(std::fwrite(chunk.data(), 1, chunk.size(), file), chunk.size());
  }
  ASSERT_EQ(std::fwrite(tail.data(), 1, tail.size(), file), tail.size());
  ASSERT_EQ(std::fclose(file), 0);
}

void WriteText(const fs::path& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  ASSERT_EQ(std::fclose(file), 0);
}

using Make = std::function<void(const fs::path& winIni)>;

Make Text(std::string text) {
  return [text = std::move(text)](const fs::path& winIni) { WriteText(winIni, text); };
}

struct WinIniRow {
  const char* name;
  Make make;
  const char* expected;
};

const std::vector<WinIniRow>& WinIniRows() {
  static const std::vector<WinIniRow> rows = {
      {"control_plain", Text(kSection), kDirectory},
      {"section_last_after_100_mb",
       [](const fs::path& p) { WriteFilledIni(p, 100ULL << 20U, kSection); }, kDirectory},
      {"one_mb_line_before_section",
       Text(std::string(1U << 20U, 'x') + "\n" + kSection), kDirectory},
      {"one_mb_key_line_before_key",
       Text("[Quorvel Install]\nJunk=" + std::string(1U << 20U, 'y') +
            "\nInstallDirectory=C:\\Quorvel\n"),
       kDirectory},
      {"one_mb_line_without_line_end", Text(kSection + std::string(1U << 20U, 'z')), kDirectory},
      {"nul_bytes_before_section", Text(std::string("\0\0\0junk\0\n", 9) + kSection), kDirectory},
      {"nul_byte_ends_value",
       Text(std::string("[Quorvel Install]\nInstallDirectory=C:\\Quorvel\0rest\n", 51)),
       kDirectory},
      {"nul_byte_inside_section_name",
       Text(std::string("[Quorvel\0 Install]\nInstallDirectory=C:\\Quorvel\n", 47)), kDefault},
      {"only_nul_bytes", Text(std::string(4096, '\0')), kDefault},
      {"directory", [](const fs::path& p) { fs::create_directory(p); }, kDefault},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, kDefault},
      {"dev_zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, kDefault},
      {"symlink_loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, kDefault},
      {"missing", [](const fs::path&) {}, kDefault},
  };
  return rows;
}

class HostileWinIniTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  static void SetUpTestSuite() { (void)LoadedLibrary::Get(); }
};

TEST_P(HostileWinIniTest, InstallPathAnswersAtOnceWithinBoundedMemory) {
  const WinIniRow& row = WinIniRows()[GetParam()];
  TempInstall install;  // points WININI at its own win.ini
  row.make(install.iniPath());
  ASSERT_FALSE(HasFatalFailure());

  const ChildOutcome outcome =
      RunGuarded([] { return LoadedLibrary::Get().Call("TQGetPanoInstallPath"); });
  ASSERT_TRUE(outcome.finished) << "the query did not return";
  ASSERT_TRUE(outcome.exitedCleanly) << "the query crashed or a sanitizer stopped it";
  EXPECT_EQ(outcome.text, row.expected);
  EXPECT_LT(outcome.peakGrowthKiB, kMemoryBoundKiB) << "Win.ini held whole?";
  RecordProperty("peak_growth_kib", std::to_string(outcome.peakGrowthKiB));
}

INSTANTIATE_TEST_SUITE_P(Table, HostileWinIniTest,
                         ::testing::Range<std::size_t>(0, WinIniRows().size()),
                         [](const auto& row) { return std::string(WinIniRows()[row.param].name); });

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
  EXPECT_EQ(readable.text, kDirectory) << "the user cannot reach the file at all";

  fs::permissions(install.iniPath(), fs::perms::none);
  const ChildOutcome unreadable = RunGuardedAs(kNobody, query);
  ASSERT_TRUE(unreadable.exitedCleanly);
  EXPECT_EQ(unreadable.text, kDefault);
}

}  // namespace
}  // namespace gpvi::test
