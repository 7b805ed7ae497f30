// SPDX-License-Identifier: MIT
// The target path and the two reads of the install section, on Win.ini
// texts chosen through WININI.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "reader/file_version_reader.h"
#include "settings/install_settings.h"
#include "support/scoped_state.h"

namespace gpvi::test {
namespace {

// Each test writes a Win.ini text into a scratch folder and then calls the settings functions,
// which find that file through the WININI variable the fixture sets for the test's lifetime. `Ini`
// has to run before the read it is meant for, and may run again within a test to replace the text.
class InstallSettingsTest : public ::testing::Test {
 protected:
  // The temporary stream is closed at the end of the statement, so the whole text is on disk
  // before the next read. Binary mode keeps each \n a single byte.
  void Ini(const std::string& text) const { std::ofstream(ini_, std::ios::binary) << text; }

  static std::string TargetPath(const char* file) {
    std::array<char, AnsiRoom(kValueCapacity)> path{};
    ComposeTargetPath(file, path);
    return path.data();
  }

  // The order of these three members matters: each is initialized from the one above, and
  // destruction runs in reverse, so WININI is restored before the folder object goes.
  const ScratchDir scratch_{"gpvi-settings-"};
  const std::filesystem::path ini_ = scratch_.path() / "win.ini";
  const ScopedEnv winini_{"WININI", ini_.string()};
};

TEST_F(InstallSettingsTest, TargetPathIsTheDirectoryTextWithTheFileNameAppended) {
  struct Case {
    std::string ini;
    std::string expected;
  };
  const std::string d130(130, 'd');
  // A missing section or key gives FAILURE as the directory, while a key with an empty value
  // counts as found and leaves just the file name. A trailing backslash is kept, hence the doubled
  // one. Of 131 characters the last is dropped.
  for (const Case& c : {
           Case{"[Other]\nInstallDirectory=C:\\Q\n", "FAILURE\\Pano.exe"},
           Case{"[Quorvel Install]\nPNInfoString=x\n", "FAILURE\\Pano.exe"},
           Case{"[Quorvel Install]\nInstallDirectory=C:\\Q\n", "C:\\Q\\Pano.exe"},
           Case{"[Quorvel Install]\nInstallDirectory=C:\\Q\\\n", "C:\\Q\\\\Pano.exe"},
           Case{"[Quorvel Install]\nInstallDirectory=\n", "\\Pano.exe"},
           Case{"[Quorvel Install]\nInstallDirectory=" + d130 + "\n", d130 + "\\Pano.exe"},
           Case{"[Quorvel Install]\nInstallDirectory=" + d130 + "e\n", d130 + "\\Pano.exe"},
       }) {
    Ini(c.ini);
    EXPECT_EQ(TargetPath("\\Pano.exe"), c.expected) << c.ini;
  }
  Ini("[Quorvel Install]\nInstallDirectory=" + d130 + "\n");
  // 130 characters of directory and 12 of file name.
  EXPECT_EQ(TargetPath("\\quorvel.exe").size(), 142U);
}

TEST_F(InstallSettingsTest, ReadsGiveTheirDefaultsWhenTheSectionIsMissing) {
  Ini("[Elsewhere]\nPNInfoString=not here\n");
  std::array<char, AnsiRoom(kReadCapacity)> text{};
  ReadInfoFallback(text);
  EXPECT_STREQ(text.data(), "FAILURE");
  ReadInstallDirectory("No Win.ini entry found", text);
  EXPECT_STREQ(text.data(), "No Win.ini entry found");
}

TEST_F(InstallSettingsTest, NothingIsWrittenPastTheReadCapacity) {
  Ini("[Quorvel Install]\nPNInfoString=" + std::string(200, 'p') + "\n");
  std::array<char, AnsiRoom(kReadCapacity) + 16> text{};
  text.fill('#');
  ReadInfoFallback(text);
  EXPECT_EQ(std::string(text.data()), std::string(130, 'p'));
  // The 130 characters fill indexes 0 to 129 and the terminator index 130, so the '#' fill must
  // survive from 131 on.
  for (std::size_t i = 131; i < text.size(); ++i) EXPECT_EQ(text[i], '#') << i;
}

// Windows reads 130 bytes of the code page for the directory and has room
// for the file name after them: so has the path here, whatever the UTF-8
// form of those characters takes.
TEST_F(InstallSettingsTest, TheTargetPathHoldsWhatWindowsReads) {
  const ScopedEnv locale("LC_ALL", "ru_RU.UTF-8");
  std::string directory1251 = "C:\\";
  std::string directoryUtf8 = "C:\\";
  for (int i = 0; i < 126; ++i) {
    directory1251 += '\xCA';  // К
    directoryUtf8 += "\xD0\x9A";
  }
  // 3 + 126 + 1 makes exactly 130 bytes in 1251, but 257 in UTF-8 before the file name is added.
  // The second text has one byte more, which is cut, so both give the same path.
  Ini("[Quorvel Install]\nInstallDirectory=" + directory1251 + "\xCA\n");
  EXPECT_EQ(TargetPath("\\quorvel.exe"), directoryUtf8 + "\xD0\x9A\\quorvel.exe");
  Ini("[Quorvel Install]\nInstallDirectory=" + directory1251 + "\xCA\xCA\n");
  EXPECT_EQ(TargetPath("\\quorvel.exe"), directoryUtf8 + "\xD0\x9A\\quorvel.exe");
}

}  // namespace
}  // namespace gpvi::test
