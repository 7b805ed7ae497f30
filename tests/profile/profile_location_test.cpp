// SPDX-License-Identifier: MIT
// Which Win.ini is read: $WININI, else $WINEPREFIX's, else the one under
// $HOME/.wine; and it is read afresh on every call.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "profile_test_support.h"

namespace gpvi::test {
namespace {

class ProfileLocation : public testing::Test {
 protected:
  void SetUp() override {
    WriteText(named_, "[S]\nKey=named\n");
    WriteText(prefix_ / "drive_c/windows/win.ini", "[S]\nKey=prefix\n");
    WriteText(home_ / ".wine/drive_c/windows/win.ini", "[S]\nKey=home\n");
  }

  std::string Read() { return Profile("S", "Key", "default").text; }

  ScratchDir dir_;
  std::filesystem::path named_ = dir_.path() / "named.ini";
  std::filesystem::path prefix_ = dir_.path() / "prefix";
  std::filesystem::path home_ = dir_.path() / "home";
};

TEST_F(ProfileLocation, FollowsTheVariables) {
  struct Setting {
    const char* name;
    std::optional<std::string> wininiValue, prefixValue, homeValue;
    const char* expected;
  };
  const Setting settings[] = {
      {"WININI wins", named_.string(), prefix_.string(), home_.string(), "named"},
      {"empty WININI: the prefix", "", prefix_.string(), home_.string(), "prefix"},
      {"no WININI: the prefix", std::nullopt, prefix_.string(), home_.string(), "prefix"},
      {"no prefix: HOME/.wine", std::nullopt, std::nullopt, home_.string(), "home"},
      {"empty prefix: HOME/.wine", "", "", home_.string(), "home"},
      {"no HOME either: default", std::nullopt, std::nullopt, std::nullopt, "default"},
      {"WININI names a missing file", (dir_.path() / "none.ini").string(), prefix_.string(),
       home_.string(), "default"},
      {"prefix without win.ini", std::nullopt, dir_.path().string(), home_.string(), "default"},
  };
  for (const Setting& setting : settings) {
    SCOPED_TRACE(setting.name);
    const ScopedEnv winini("WININI", setting.wininiValue);
    const ScopedEnv prefix("WINEPREFIX", setting.prefixValue);
    const ScopedEnv home("HOME", setting.homeValue);
    EXPECT_EQ(Read(), setting.expected);
  }
}

// A rewrite within the same second, at the same size and with the same
// modification time is seen by the very next call: nothing is cached.
TEST_F(ProfileLocation, RewriteSeenAtOnce) {
  const ScopedEnv winini("WININI", named_.string());
  EXPECT_EQ(Read(), "named");
  struct stat before {};
  ASSERT_EQ(stat(named_.c_str(), &before), 0);
  WriteText(named_, "[S]\nKey=fresh\n");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, named_.c_str(), times, 0), 0);
  EXPECT_EQ(Read(), "fresh");
  std::filesystem::remove(named_);
  EXPECT_EQ(Read(), "default");
}

}  // namespace
}  // namespace gpvi::test
