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

#include "hostile/guarded_child.h"
#include "library/loaded_library.h"
#include "library/temp_install.h"
#include "support/pe_writer.h"
#include "support/scenarios.h"

namespace gpvi::test {
namespace {

namespace fs = std::filesystem;

constexpr char kFailure[] = "No Win.ini entry found";
constexpr char kValue[] = "7.2.0.11 (hostile)";
constexpr char kNumericValue[] = "7.2.0.11";

VersionResource Typical() {
  return TypicalVersion({{"FileVersion", kValue}, {"ProductName", "Pano"}}, 0x00070002, 11);
}

using Make = std::function<void(const fs::path& target)>;

// The typical file after `corrupt` has patched its bytes.
Make Corrupted(std::function<void(Bytes&, const PeLayout&)> corrupt,
               VersionResource resource = Typical()) {
  return [corrupt = std::move(corrupt), resource = std::move(resource)](const fs::path& target) {
    PeImage image;
    image.versions.push_back({0x0409, 1, BuildVersionBlock(resource)});
    BuiltPe built = BuildPeWithLayout(image);
    corrupt(built.bytes, built.layout);
    WriteBytes(target, built.bytes);
  };
}

// The file as written from a resource with quirks of its own.
Make Written(VersionResource resource) {
  return Corrupted([](Bytes&, const PeLayout&) {}, std::move(resource));
}

Make Symlink(const fs::path& to) {
  return [to](const fs::path& target) { fs::create_symlink(to, target); };
}

std::uint32_t RelativeToResources(const PeLayout& layout, std::uint64_t offset) {
  return static_cast<std::uint32_t>(offset - layout.resourceSection);
}

struct TargetRow {
  const char* name;
  Make make;
  const char* expected;  // of the string query; the numeric one fails with it
};

const std::vector<TargetRow>& TargetRows() {
  static const std::vector<TargetRow> rows = [] {
    std::vector<TargetRow> table;
    const auto add = [&table](const char* name, Make make, const char* expected) {
      table.push_back({name, std::move(make), expected});
    };
    add("control_typical_file", Written(Typical()), kValue);

    // Not a regular file.
    add("directory", [](const fs::path& t) { fs::create_directory(t); }, kFailure);
    add("fifo", [](const fs::path& t) { ASSERT_EQ(mkfifo(t.c_str(), 0644), 0); }, kFailure);
    add("dev_zero", Symlink("/dev/zero"), kFailure);
    add("symlink_loop", Symlink("Pano.exe"), kFailure);
    add("symlink_pair_loop", [](const fs::path& t) {
      fs::create_symlink("other.exe", t);
      fs::create_symlink("Pano.exe", t.parent_path() / "other.exe");
    }, kFailure);

    // Headers.
    add("e_lfanew_past_end", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU32(b, l.eLfanewField, static_cast<std::uint32_t>(l.fileSize + 0x100));
    }), kFailure);
    add("e_lfanew_all_ones", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU32(b, l.eLfanewField, 0xFFFFFFFF);
    }), kFailure);
    add("section_table_past_end", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU16(b, l.sizeOfOptionalHeaderField, 0xFFFF);
    }), kFailure);
    add("resource_directory_rva_all_ones", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU32(b, l.resourceDataDirectory, 0xFFFFFFFF);
    }), kFailure);

    // Sections. The first section holding an RVA maps it, as the loader
    // does for an image read as data.
    add("overlapping_section_first_without_resources", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU32(b, l.sectionTable + kSectionVirtualAddress, l.resourceSectionRva);
      PatchU32(b, l.sectionTable + kSectionVirtualSize, 0x1000);
    }), kFailure);
    add("overlapping_section_same_bytes", Corrupted([](Bytes& b, const PeLayout& l) {
      for (std::uint64_t i = 0; i < kSectionHeaderSize; ++i) {
        b[l.sectionTable + i] = b[*l.resourceSectionHeader + i];
      }
    }), kValue);
    add("resource_section_raw_pointer_all_ones", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU32(b, *l.resourceSectionHeader + kSectionPointerToRawData, 0xFFFFFFFF);
    }), kFailure);
    // Raw data running past the end of the file count up to the end.
    add("resource_section_raw_size_all_ones", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU32(b, *l.resourceSectionHeader + kSectionSizeOfRawData, 0xFFFFFFFF);
    }), kValue);

    // The resource directory.
    add("type_entry_loops_to_root", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU32(b, *l.versionTypeEntry + kEntryOffsetField, 0x80000000U);
    }), kFailure);
    add("language_entry_loops_to_itself", Corrupted([](Bytes& b, const PeLayout& l) {
      const VersionEntryLayout& v = l.versions[0];
      PatchU32(b, v.languageEntry + kEntryOffsetField,
               0x80000000U | RelativeToResources(l, v.languageDirectory));
    }), kFailure);
    add("name_entry_offset_all_ones", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU32(b, l.versions[0].nameEntry + kEntryOffsetField, 0xFFFFFFFF);
    }), kFailure);
    add("root_entry_count_past_section", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU16(b, l.rootDirectory + kDirectoryIdCount, 0xFFFF);
    }), kFailure);
    add("data_entry_rva_all_ones", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU32(b, l.versions[0].dataEntry, 0xFFFFFFFF);
    }), kFailure);
    // A size beyond the section is cut to it; the block's own length rules.
    add("data_entry_size_all_ones", Corrupted([](Bytes& b, const PeLayout& l) {
      PatchU32(b, l.versions[0].dataEntry + kDataEntrySizeField, 0xFFFFFFFF);
    }), kValue);

    // The version block.
    VersionResource zero = Typical();
    zero.rootLengthOverride = 0;
    add("block_length_zero", Written(zero), kFailure);
    VersionResource odd = Typical();
    odd.rootLengthOverride = static_cast<std::uint16_t>(BuildVersionBlock(Typical()).size() - 1);
    // One byte short cuts the last value, the translation, to 3 bytes: the
    // reader falls back to 0409/1252, which names no table here.
    add("block_length_odd", Written(odd), "");
    VersionResource large = Typical();
    large.rootLengthOverride = 0xFFFF;
    add("block_length_beyond_data", Written(large), kValue);
    VersionResource shortRoot = Typical();
    shortRoot.fixedValueLength = 20;
    add("root_value_shorter_than_record", Written(shortRoot), kFailure);

    VersionResource unterminated = Typical();
    unterminated.stringTables[0].strings[0].omitTerminator = true;
    add("value_without_terminator", Written(unterminated), kValue);
    VersionResource overlong = Typical();
    overlong.stringTables[0].strings[0].omitTerminator = true;
    overlong.stringTables[0].strings[0].valueLengthOverride = 0xFFFF;
    add("value_length_all_ones_without_terminator", Written(overlong), kValue);

    VersionResource translations = Typical();
    translations.translations = std::vector<std::uint32_t>(10000, 0x04B00409);
    add("translation_table_of_10000", Written(translations), kValue);
    return table;
  }();
  return rows;
}

class HostileTargetTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  static void SetUpTestSuite() { (void)LoadedLibrary::Get(); }
};

TEST_P(HostileTargetTest, QueriesAnswerAtOnceWithinBoundedMemory) {
  const TargetRow& row = TargetRows()[GetParam()];
  TempInstall install;
  install.WriteIni(WithInstallDir(InstallIni(), install.installDir().string()));
  row.make(install.installDir() / "Pano.exe");
  ASSERT_FALSE(HasFatalFailure());

  for (const char* query : {"TQGetPanoFileVersion1", "TQGetPanoFileVersion2"}) {
    SCOPED_TRACE(query);
    const ChildOutcome outcome = RunGuarded([query] { return LoadedLibrary::Get().Call(query); });
    ASSERT_TRUE(outcome.finished) << "the query did not return";
    ASSERT_TRUE(outcome.exitedCleanly) << "the query crashed or a sanitizer stopped it";
    EXPECT_LT(outcome.peakGrowthKiB, kMemoryBoundKiB);
    RecordProperty("peak_growth_kib", std::to_string(outcome.peakGrowthKiB));
    if (std::string(query) == "TQGetPanoFileVersion1") {
      EXPECT_EQ(outcome.text, row.expected);
    } else if (std::string(row.expected) == kFailure) {
      EXPECT_EQ(outcome.text, kFailure);
    } else {
      EXPECT_EQ(outcome.text, kNumericValue);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileTargetTest,
                         ::testing::Range<std::size_t>(0, TargetRows().size()),
                         [](const auto& row) { return std::string(TargetRows()[row.param].name); });

// Rights are checked by the kernel for the caller's user, and root passes
// every check, so the row runs as a user without rights in a child.
TEST(HostileTargetPermissions, UnreadableFileFailsWhereAReadableOneAnswers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  (void)LoadedLibrary::Get();
  TempInstall install;
  install.WriteIni(WithInstallDir(InstallIni(), install.installDir().string()));
  const fs::path target = install.installDir() / "Pano.exe";
  Written(Typical())(target);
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
  EXPECT_EQ(readable.text, kValue) << "the user cannot reach the install at all";

  fs::permissions(target, fs::perms::none);
  const ChildOutcome unreadable = RunGuardedAs(kNobody, query);
  ASSERT_TRUE(unreadable.exitedCleanly);
  EXPECT_EQ(unreadable.text, kFailure);
}

}  // namespace
}  // namespace gpvi::test
