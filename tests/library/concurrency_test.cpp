// SPDX-License-Identifier: MIT
// Calls of different exports may run at the same time: each works on its
// own buffers and a reader of its own.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "library/loaded_library.h"
#include "library/temp_install.h"

namespace gpvi::test {
namespace {

// Calls exports from several threads at once and counts wrong answers in an atomic, which is
// checked after the join. In the first test each thread repeats one query that no other thread
// calls, all reading the same temporary install; in the second, four threads share PasteFunc but
// each passes its own output array.
TEST(Concurrency, DifferentExportsOnSeveralThreadsAnswerCorrectly) {
  TempInstall install;
  install.WriteInstallIni("PNInfoString=fallback\n");
  install.WriteFile("Pano.exe", BuildPeWithVersion(TypicalVersion(
                                    {{"CompanyName", "Quorvel"}, {"ProductName", "Pano"}},
                                    0x00020003, 0x00040005)));
  install.WriteFile("quorvel.exe", BuildPeWithVersion(TypicalVersion(
                                       {{"ProductVersion", "1.0"}, {"FileVersion", "1.0.0.9"}})));
  install.WriteFile("fg.exe", BuildPeWithVersion(TypicalVersion({{"FileDescription", "Forge"}})));

  struct Expectation {
    const char* exportName;
    std::string expected;
  };
  const std::vector<Expectation> work = {
      {"TQGetPanoCompanyName", "Quorvel"},
      {"TQGetPanoProductName", "Pano"},
      {"TQGetPanoFileVersion2", "2.3.4.5"},
      {"TQGetPanoComments", "fallback"},
      {"TQGetQVK3AboutVersion", "1.01.0.0.9"},
      {"TQGetQVOriginalFileName", "fallback"},
      {"TQGetForgeFileDescription", "Forge"},
      {"TQGetPanoInstallPath", install.installDir().string()},
  };
  // Resolve before the threads start, as a host does.
  std::vector<QueryFunction> functions;
  for (const auto& item : work) functions.push_back(LoadedLibrary::Get().Query(item.exportName));

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < work.size(); ++t) {
    // t is captured by value because the loop changes it while the threads run; the references
    // stay valid because the threads are joined before the test returns.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        if (functions[t]() != work[t].expected) ++mismatches;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(Concurrency, PasteFuncOnSeveralThreadsWithBuffersOfTheirOwn) {
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 1000; ++round) {
        // The text needs 28 bytes: 24 for the name, 3 for "();" and the terminator.
        std::array<char, 32> output{};
        LoadedLibrary::Get().Paste()("TQGetForgeK3AboutVersion", output.data());
        if (std::string(output.data()) != "TQGetForgeK3AboutVersion();") ++mismatches;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace gpvi::test
