// SPDX-License-Identifier: MIT
// The library only reads: after every export has run, Win.ini and the
// program files hold the same bytes and the same time stamps, and the
// install directory holds nothing new.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "library/loaded_library.h"
#include "library/temp_install.h"
#include "queries/export_catalogue.h"

namespace gpvi::test {
namespace {

// Records a directory tree as a map from path to contents and time stamps, once before and once
// after the exports run, and compares the two maps. Because the paths are the keys, a file added
// or removed shows up as well as one rewritten. The first snapshot has to follow the last write of
// the setup, or the test would see its own changes.
struct FileState {
  std::string bytes;
  timespec modified{};
  // The change time also moves when the mode or the name changes, and restoring the bytes and the
  // modification time does not bring it back.
  timespec changed{};
  bool operator==(const FileState& other) const {
    return bytes == other.bytes && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

std::map<std::string, FileState> Snapshot(const std::filesystem::path& root) {
  std::map<std::string, FileState> state;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat info {};
    if (stat(entry.path().c_str(), &info) != 0) continue;
    FileState file;
    // Directories keep empty bytes, but their time stamps still count: a file created and deleted
    // again between the snapshots alters those of its directory.
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      file.bytes = bytes.str();
    }
    file.modified = info.st_mtim;
    file.changed = info.st_ctim;
    state[entry.path().string()] = file;
  }
  return state;
}

TEST(NothingWritten, EveryExportLeavesWinIniAndTheProgramFilesUnchanged) {
  TempInstall install;
  install.WriteInstallIni("PNInfoString=fallback\n");
  for (const char* file : {"Pano.exe", "quorvel.exe", "fg.exe"}) {
    install.WriteFile(file, BuildPeWithVersion(TypicalVersion({{"CompanyName", file}})));
  }
  const auto before = Snapshot(install.base());

  for (const auto& entry : kExportCatalogue) {
    if (entry.kind == ExportKind::Paste) {
      // The call text takes 21 of the 40 bytes: 17 for the name, 3 for "();" and the terminator.
      std::array<char, 40> output{};
      LoadedLibrary::Get().Paste()("TQGetPanoComments", output.data());
    } else {
      (void)LoadedLibrary::Get().Call(std::string(entry.name));
    }
  }
  EXPECT_EQ(Snapshot(install.base()), before);
}

}  // namespace
}  // namespace gpvi::test
