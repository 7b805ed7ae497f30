// SPDX-License-Identifier: MIT
// Paths that are not PE files at all, and files that change between the
// size call and the data call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "hostile/open_ways.h"

#include "version_fixture.h"

namespace gpvi::test {
namespace {

// Both calls fail for the path, within a generous second each.
void ExpectNoVersion(const std::string& path) {
  auto calls = std::async(std::launch::async, [path] {
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    std::vector<std::uint8_t> block(256, 0xCD);
    const BOOL read = GetFileVersionInfoA(path.c_str(), 0, 256, block.data());
    return std::pair{size, read};
  });
  if (calls.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
    // Release a call stuck opening a FIFO before failing.
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    FAIL() << path << ": the calls did not return within a second";
  }
  const auto [size, read] = calls.get();
  EXPECT_EQ(size, 0U) << path;
  EXPECT_EQ(read, FALSE) << path;
}

TEST_F(VersionFiles, NonFilesAndMissingFiles) {
  const auto fifo = Dir() / "fifo.dll";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const auto loop = Dir() / "loop.dll";
  std::filesystem::create_symlink(loop, loop);
  const auto textFile = Write("readme.txt", Bytes{'M', 'Z', 'h', 'i'});
  for (const OpenWay way : kOpenWays) {
    SCOPED_TRACE(OpenWayName(way));
    const ScopedOpenWay openWay(way);
    for (const std::string& path :
         {fifo.string(), loop.string(), Dir().string(), textFile.string(), std::string("/dev/zero"),
          std::string("/dev/null"), (Dir() / "missing.dll").string(), std::string("")}) {
      ExpectNoVersion(path);
    }
  }
}

// The way of opening is learnt once per process, by whichever thread opens
// first: threads that open while it changes under them all answer alike.
TEST_F(VersionFiles, ThreadsOpeningWhileTheWayChangesAnswerAlike) {
  const auto program =
      Write("t.dll", BuildPeWithVersion(TypicalVersion({{"CompanyName", "Acme"}})));
  const auto fifo = Dir() / "fifo.dll";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const DWORD size = GetFileVersionInfoSizeA(program.c_str(), nullptr);
  ASSERT_NE(size, 0U);
  constexpr int kRounds = 200;
  std::atomic<int> wrong{0};
  const auto ask = [&] {
    for (int round = 0; round < kRounds; ++round) {
      if (GetFileVersionInfoSizeA(program.c_str(), nullptr) != size) ++wrong;
      if (GetFileVersionInfoSizeA(fifo.c_str(), nullptr) != 0 || GetLastError() != 1812) ++wrong;
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back(ask);
  for (int round = 0; round < kRounds; ++round) UseOpenThenFstatForTesting(round % 2 == 0);
  for (std::thread& thread : threads) thread.join();
  UseOpenThenFstatForTesting(false);
  EXPECT_EQ(wrong.load(), 0);
}

TEST(VersionNullArguments, AreFailures) {
  DWORD handle = 1;
  EXPECT_EQ(GetFileVersionInfoSizeA(nullptr, &handle), 0U);
  EXPECT_EQ(handle, 0U);
  EXPECT_EQ(GetFileVersionInfoSizeA(nullptr, nullptr), 0U);
  std::uint8_t block[64] = {};
  EXPECT_EQ(GetFileVersionInfoA(nullptr, 0, sizeof block, block), FALSE);
  LPVOID pointer = nullptr;
  UINT length = 0;
  EXPECT_EQ(VerQueryValueA(nullptr, "\\", &pointer, &length), FALSE);
  EXPECT_EQ(VerQueryValueA(block, nullptr, &pointer, &length), FALSE);
  EXPECT_EQ(VerQueryValueA(block, "\\", nullptr, &length), FALSE);
  EXPECT_EQ(VerQueryValueA(block, "\\", &pointer, nullptr), FALSE);
}

// A data call that does not follow its size call on the same thread reads
// the file as it is then: a shrunken file fails; a grown one, or a caller
// that gives less, gets the block cut to fit (the texts it still holds
// read), and nothing lands past the length given.
TEST_F(VersionFiles, FileChangedBetweenSizeAndData) {
  const auto path = Dir() / "changing.dll";
  WriteBytes(path, BuildPeWithVersion(TypicalVersion({{"CompanyName", "Acme"}})));
  const DWORD size = SizeOnAnotherThread(path);
  ASSERT_NE(size, 0U);
  constexpr std::size_t kPoison = 64;

  std::vector<std::uint8_t> block(size + kPoison, 0xA5);
  ASSERT_EQ(::truncate(path.c_str(), 0x300), 0);
  EXPECT_EQ(GetFileVersionInfoA(path.c_str(), 0, size, block.data()), FALSE);

  const std::string comments(2000, 'c');
  WriteBytes(path, BuildPeWithVersion(TypicalVersion({{"CompanyName", "Acme"}, {"Comments", comments}})));
  block.assign(size + kPoison, 0xA5);
  ASSERT_EQ(GetFileVersionInfoA(path.c_str(), 0, size, block.data()), TRUE);
  for (std::size_t i = size; i < block.size(); ++i) ASSERT_EQ(block[i], 0xA5) << i;
  block.resize(size);
  EXPECT_EQ(QueryText(block, "\\StringFileInfo\\040904b0\\CompanyName"), "Acme");
  // The size was that of the smaller block: the comment is cut or gone.
  const auto grown = QueryText(block, "\\StringFileInfo\\040904b0\\Comments");
  if (grown) {
    EXPECT_LT(grown->size(), comments.size());
    EXPECT_EQ(*grown, std::string(grown->size(), 'c'));
  }

  constexpr DWORD kShort = 4000;
  block.assign(kShort + kPoison, 0xA5);
  ASSERT_EQ(GetFileVersionInfoA(path.c_str(), 0, kShort, block.data()), TRUE);
  for (std::size_t i = kShort; i < block.size(); ++i) ASSERT_EQ(block[i], 0xA5) << i;
  block.resize(kShort);
  EXPECT_EQ(QueryText(block, "\\StringFileInfo\\040904b0\\CompanyName"), "Acme");
  // The value the cut runs through reads as the part that was kept.
  const auto cut = QueryText(block, "\\StringFileInfo\\040904b0\\Comments");
  if (cut) {
    EXPECT_LT(cut->size(), comments.size());
    EXPECT_EQ(*cut, std::string(cut->size(), 'c'));
  }
}

}  // namespace
}  // namespace gpvi::test
