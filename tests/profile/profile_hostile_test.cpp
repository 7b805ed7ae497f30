// SPDX-License-Identifier: MIT
// Win.ini files that try to hang, exhaust or trip the read, asked of
// GetProfileStringA itself, under the sanitizers: each gives the value
// where there is one to find and the default text otherwise. The same table
// goes through the loaded library in tests/hostile, which also bounds the
// time and the memory each takes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <tuple>

#include "hostile/open_ways.h"
#include "profile_test_support.h"
#include "support/hostile_win_ini.h"

namespace gpvi::test {
namespace {

// Every row under both ways of opening the file.
class ProfileHostile : public testing::TestWithParam<std::tuple<OpenWay, std::size_t>> {};

TEST_P(ProfileHostile, GivesTheValueOrTheDefault) {
  const auto [way, index] = GetParam();
  const ScopedOpenWay openWay(way);
  const HostileWinIni& row = HostileWinIniCases()[index];
  const ScratchDir dir;
  const auto file = dir.path() / "win.ini";
  row.make(file);
  const ScopedEnv winini("WININI", file.string());
  const Answer answer = Profile("Quorvel Install", "InstallDirectory", "default", 131);
  EXPECT_EQ(answer.text, row.value.value_or("default"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileHostile,
    testing::Combine(testing::ValuesIn(kOpenWays),
                     testing::Range<std::size_t>(0, HostileWinIniCases().size())),
    [](const auto& row) {
      return std::string(HostileWinIniCases()[std::get<1>(row.param)].name) + "_" +
             OpenWayName(std::get<0>(row.param));
    });

TEST(ProfileHostileFile, UnreadableFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file: no unreadable file to make";
  const ScratchDir dir;
  const auto file = dir.path() / "win.ini";
  WriteText(file, "[S]\nKey=v\n");
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  const ScopedEnv winini("WININI", file.string());
  EXPECT_EQ(Profile("S", "Key", "default").text, "default");
}

}  // namespace
}  // namespace gpvi::test
