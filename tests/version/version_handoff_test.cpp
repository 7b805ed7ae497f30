// SPDX-License-Identifier: MIT
// The size call hands its walk to the data call that follows it for the same
// name on the same thread, and to nothing else: each case truncates the file
// after the size call, so an answer from the hand-over reads the file as it
// was and a fresh walk fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <functional>

#include "platform/module_file.h"
#include "version_fixture.h"

namespace gpvi::test {
namespace {

constexpr char kCompany[] = "\\StringFileInfo\\040904b0\\CompanyName";

struct HandoffCase {
  const char* name;
  // What runs between the size call and the truncation.
  std::function<void(const std::filesystem::path& other)> between;
  bool handedOver;  // the data call answers from the size call's walk
};

void PrintTo(const HandoffCase& c, std::ostream* os) { *os << c.name; }

const HandoffCase kCases[] = {
    {"DataCallThatFollows", [](const std::filesystem::path&) {}, true},
    {"AQueryBeganSince",
     [](const std::filesystem::path&) {
       std::array<char, MAX_PATH> path{};
       (void)FindModuleFile("C:\\Other\\Program.exe", path);
     },
     false},
    {"SizeCallForAnotherFile",
     [](const std::filesystem::path& other) {
       EXPECT_NE(GetFileVersionInfoSizeA(other.c_str(), nullptr), 0U);
     },
     false},
    {"SizeCallThatFailed",
     [](const std::filesystem::path& other) {
       EXPECT_EQ(GetFileVersionInfoSizeA((other.string() + ".missing").c_str(), nullptr), 0U);
     },
     false},
    {"DataCallForAnotherFile",
     [](const std::filesystem::path& other) {
       std::vector<std::uint8_t> block(4096);
       EXPECT_EQ(GetFileVersionInfoA(other.c_str(), 0, 4096, block.data()), TRUE);
     },
     false},
};

class VersionHandoff : public VersionFiles, public ::testing::WithParamInterface<HandoffCase> {};

TEST_P(VersionHandoff, OnlyTheDataCallThatFollowsTakesTheWalk) {
  const HandoffCase& c = GetParam();
  const auto path = Write("target.dll", BuildPeWithVersion(TypicalVersion({{"CompanyName", "Acme"}})));
  const auto other = Write("other.dll", BuildPeWithVersion(TypicalVersion({{"CompanyName", "Else"}})));
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
  ASSERT_NE(size, 0U);
  c.between(other);
  ASSERT_EQ(::truncate(path.c_str(), 0x300), 0);

  std::vector<std::uint8_t> block(size, 0xCD);
  const BOOL read = GetFileVersionInfoA(path.c_str(), 0, size, block.data());
  if (!c.handedOver) {
    EXPECT_EQ(read, FALSE);
    return;
  }
  ASSERT_EQ(read, TRUE);
  EXPECT_EQ(QueryText(block, kCompany), "Acme");
  // Taken once: the next data call reads the file as it is now.
  EXPECT_EQ(GetFileVersionInfoA(path.c_str(), 0, size, block.data()), FALSE);
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionHandoff, ::testing::ValuesIn(kCases), CaseName{});

// A size call on another thread hands nothing to this one.
TEST_F(VersionFiles, HandoffStaysOnItsThread) {
  const auto path = Write("target.dll", BuildPeWithVersion(TypicalVersion({{"CompanyName", "Acme"}})));
  const DWORD size = SizeOnAnotherThread(path);
  ASSERT_NE(size, 0U);
  ASSERT_EQ(::truncate(path.c_str(), 0x300), 0);
  std::vector<std::uint8_t> block(size, 0xCD);
  EXPECT_EQ(GetFileVersionInfoA(path.c_str(), 0, size, block.data()), FALSE);
}

// The size is what the block needs laid out, not a bound for any block: the
// data call fills exactly that much and every answer lies inside it.
TEST_F(VersionFiles, SizeIsWhatTheBlockNeeds) {
  const auto small = Write("small.dll", BuildPeWithVersion(TypicalVersion({{"CompanyName", "A"}})));
  const auto large = Write("large.dll", BuildPeWithVersion(TypicalVersion(
                                            {{"CompanyName", "A"}, {"Comments", std::string(3000, 'c')}})));
  const DWORD smallSize = GetFileVersionInfoSizeA(small.c_str(), nullptr);
  const DWORD largeSize = GetFileVersionInfoSizeA(large.c_str(), nullptr);
  EXPECT_LT(smallSize, 4096U);
  EXPECT_GT(largeSize, smallSize + 3000 * 2);
  EXPECT_LT(largeSize, 16384U);
  auto block = LoadBlock(large);
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(block->size(), largeSize);
  EXPECT_EQ(QueryText(*block, "\\StringFileInfo\\040904b0\\Comments"), std::string(3000, 'c'));
}

}  // namespace
}  // namespace gpvi::test
