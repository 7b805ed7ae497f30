// SPDX-License-Identifier: MIT
// A program file that changes between GetFileVersionInfoSizeA and
// GetFileVersionInfoA, called directly on the stand-ins. A data call that
// follows its size call on the same thread answers from that call's walk,
// the file as it was; one on another thread reads the file as it is now,
// fails or gives a block consistent with one state of the file. Neither
// writes past the length it was given (the buffer is exactly that long, so
// AddressSanitizer sees any write past it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "hostile/guarded_child.h"
#include "library/temp_install.h"
#include "platform/win32_functions.h"
#include "support/pe_writer.h"

namespace gpvi::test {
namespace {

namespace fs = std::filesystem;

constexpr char kNoData[] = "<no data>";
constexpr char kNoValue[] = "<no value>";
constexpr char kOutside[] = "<answer outside the block>";

Bytes FileWithVersion(const std::string& fileVersion, std::size_t padding = 0) {
  VersionResource resource = TypicalVersion({{"FileVersion", fileVersion}});
  for (std::size_t i = 0; i < padding; ++i) {
    VersionString extra;
    extra.key = "Extra" + std::to_string(i);
    extra.value = std::string(200, 'e');
    resource.stringTables[0].strings.push_back(extra);
  }
  return BuildPeWithVersion(resource);
}

// Size from the file as it is (on this thread or another), then `change`,
// then data and the query.
std::string SizeChangeRead(const fs::path& path, const std::function<void()>& change,
                           bool sizeOnThisThread) {
  DWORD size = 0;
  const auto sizeCall = [&] { size = GetFileVersionInfoSizeA(path.c_str(), nullptr); };
  if (sizeOnThisThread) {
    sizeCall();
  } else {
    std::thread(sizeCall).join();
  }
  if (size == 0) return "<no size>";
  change();
  const auto block = std::make_unique<std::uint8_t[]>(size);
  if (GetFileVersionInfoA(path.c_str(), 0, size, block.get()) == FALSE) return kNoData;
  LPVOID value = nullptr;
  UINT length = 0;
  if (VerQueryValueA(block.get(), "\\StringFileInfo\\040904b0\\FileVersion", &value, &length) ==
      FALSE) {
    return kNoValue;
  }
  const auto* text = static_cast<const std::uint8_t*>(value);
  const auto room = static_cast<std::size_t>(block.get() + size - text);
  if (text < block.get() || room > size || std::memchr(text, 0, room) == nullptr) return kOutside;
  return reinterpret_cast<const char*>(text);
}

// Runs in the child, where a failed step can only make it exit uncleanly.
void Truncate(const fs::path& path, std::uint64_t size) {
  if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) std::abort();
}

// Written beside it and renamed over it, as installers replace files.
void Replace(const fs::path& path, const Bytes& bytes) { TempInstall::ReplaceFileAt(path, bytes); }

struct ShrinkRow {
  const char* name;
  std::function<void(const fs::path&, const PeLayout&)> change;
  std::set<std::string> acceptable;
};

const std::vector<ShrinkRow>& ShrinkRows() {
  static const std::vector<ShrinkRow> rows = {
      {"unchanged", [](const fs::path&, const PeLayout&) {}, {"1.0 original"}},
      {"truncated_to_nothing", [](const fs::path& p, const PeLayout&) { Truncate(p, 0); },
       {kNoData}},
      {"truncated_inside_resource_directory",
       [](const fs::path& p, const PeLayout& l) { Truncate(p, l.rootDirectory + 8); }, {kNoData}},
      {"truncated_inside_fixed_record",
       [](const fs::path& p, const PeLayout& l) { Truncate(p, l.versions[0].data + 60); },
       {kNoData, kNoValue}},
      {"truncated_after_the_value",
       [](const fs::path& p, const PeLayout& l) { Truncate(p, l.versions[0].data + 0x200); },
       {"1.0 original", kNoData, kNoValue}},
      {"replaced_by_smaller_block",
       [](const fs::path& p, const PeLayout&) { Replace(p, FileWithVersion("2.0 small")); },
       {"2.0 small"}},
      {"rewritten_in_place_smaller",
       [](const fs::path& p, const PeLayout&) { WriteBytes(p, FileWithVersion("2.0 small")); },
       {"2.0 small"}},
      // Larger than the size call measured: cut to fit, or refused.
      {"replaced_by_larger_block",
       [](const fs::path& p, const PeLayout&) { Replace(p, FileWithVersion("9.9 large", 40)); },
       {"9.9 large", kNoData, kNoValue}},
  };
  return rows;
}

class ShrinkingFileTest : public ::testing::TestWithParam<std::size_t> {};

void RunRow(const ShrinkRow& row, bool sizeOnThisThread) {
  TempInstall install;
  const fs::path path = install.installDir() / "Pano.exe";
  PeImage image;
  image.versions.push_back(
      {0x0409, 1, BuildVersionBlock(TypicalVersion({{"FileVersion", "1.0 original"},
                                                    {"ProductName", std::string(600, 'p')}}))});
  const BuiltPe built = BuildPeWithLayout(image);
  WriteBytes(path, built.bytes);

  const ChildOutcome outcome = RunGuarded([&] {
    return SizeChangeRead(path, [&] { row.change(path, built.layout); }, sizeOnThisThread);
  });
  ASSERT_TRUE(outcome.finished) << "the calls did not return";
  ASSERT_TRUE(outcome.exitedCleanly) << "a crash, or a write past the buffer";
  if (sizeOnThisThread) {
    EXPECT_EQ(outcome.text, "1.0 original") << "not the size call's walk";
  } else {
    ::testing::Test::RecordProperty("answer", outcome.text);
    EXPECT_TRUE(row.acceptable.contains(outcome.text)) << outcome.text;
  }
}

TEST_P(ShrinkingFileTest, DataCallReadsOneStateAndStaysInItsBuffer) {
  RunRow(ShrinkRows()[GetParam()], false);
}

TEST_P(ShrinkingFileTest, DataCallThatFollowsAnswersFromTheSizeCallsWalk) {
  RunRow(ShrinkRows()[GetParam()], true);
}

INSTANTIATE_TEST_SUITE_P(Table, ShrinkingFileTest,
                         ::testing::Range<std::size_t>(0, ShrinkRows().size()),
                         [](const auto& row) { return std::string(ShrinkRows()[row.param].name); });

}  // namespace
}  // namespace gpvi::test
