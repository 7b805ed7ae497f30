// SPDX-License-Identifier: MIT
// Writes the sample install that the demo and panoinfo's tests run against:
// a small Wine-style prefix holding the three programs of the family with
// their version resources, and a Win.ini that points at them.
//
//   DIR/drive_c/Program Files/Quorvel/{Pano.exe,quorvel.exe,fg.exe}
//   DIR/drive_c/windows/win.ini
//   DIR/dosdevices/c: -> ../drive_c
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/pe_writer.h"

namespace {

namespace fs = std::filesystem;
using gpvi::test::PeFormat;
using gpvi::test::TypicalVersion;
using gpvi::test::VersionResource;

constexpr std::uint32_t Version(std::uint32_t high, std::uint32_t low) {
  return (high << 16U) | low;
}

// Pano carries no SpecialBuild string, so that query shows Win.ini's
// PNInfoString instead.
VersionResource PanoVersion() {
  VersionResource version = TypicalVersion(
      {
          {"Comments", "Stitches, levels and reviews panoramas from the QV capture rigs."},
          {"CompanyName", "Quorvel Systems GmbH"},
          {"FileDescription", "Pano \xE2\x80\x94 panorama workstation"},
          {"FileVersion", "7.4.2 (build 1187)"},
          {"InternalName", "Pano"},
          {"LegalCopyright", "\xC2\xA9 2019\xE2\x80\x93" "2026 Quorvel Systems GmbH. All rights reserved."},
          {"LegalTrademarks", "Pano\xC2\xAE and Quorvel\xC2\xAE are registered trademarks of Quorvel Systems GmbH."},
          {"OriginalFilename", "Pano.exe"},
          {"PrivateBuild", "Release candidate for field test, not for resale"},
          {"ProductName", "Quorvel Pano"},
          {"ProductVersion", "7.4 R2"},
      },
      Version(7, 4), Version(2, 1187));
  version.fixed->productVersionMS = Version(7, 4);
  version.fixed->productVersionLS = Version(2, 0);
  return version;
}

// QV's product version ends in " / " because the about-version text joins it
// directly to the file version.
VersionResource QuorvelVersion() {
  VersionResource version = TypicalVersion(
      {
          {"CompanyName", "Quorvel Systems GmbH"},
          {"FileDescription", "QV capture and viewer"},
          {"FileVersion", "12.0.3.455"},
          {"InternalName", "quorvel"},
          {"LegalCopyright", "\xC2\xA9 2026 Quorvel Systems GmbH"},
          {"OriginalFilename", "Quorvel.exe"},
          {"ProductName", "Quorvel QV"},
          {"ProductVersion", "12.0 SP1 / "},
      },
      Version(12, 0), Version(3, 455));
  version.fixed->productVersionMS = Version(12, 0);
  version.fixed->productVersionLS = Version(3, 0);
  return version;
}

// Forge ships with a German string table only, so its translation is 0407,
// and as a 64-bit image. Its product version has no separator, so the
// about-version text shows the two strings joined as they are.
VersionResource ForgeVersion() {
  VersionResource version = TypicalVersion(
      {
          {"CompanyName", "Quorvel Systems GmbH"},
          {"FileDescription", "Forge \xE2\x80\x93 Render-Dienst f\xC3\xBCr Stapelauftr\xC3\xA4ge"},
          {"FileVersion", "3.9.0-rc2"},
          {"InternalName", "fg"},
          {"LegalCopyright", "\xC2\xA9 2021\xE2\x80\x93" "2026 Quorvel Systems GmbH"},
          {"OriginalFilename", "fg.exe"},
          {"ProductName", "Quorvel Forge"},
          {"ProductVersion", "3.9"},
      },
      Version(3, 9), Version(0, 64));
  version.stringTables.front().name = "040704B0";
  version.translations = std::vector<std::uint32_t>{0x04B00407};
  return version;
}

// Win.ini as Windows writes it (CRLF, the 16-bit banner), with the family's
// section among the others.
constexpr const char* kWinIni =
    "; for 16-bit app support\r\n"
    "[fonts]\r\n"
    "[extensions]\r\n"
    "[mci extensions]\r\n"
    "[files]\r\n"
    "[Mail]\r\n"
    "MAPI=1\r\n"
    "[Quorvel Install]\r\n"
    "InstallDirectory=C:\\Program Files\\Quorvel\r\n"
    "PNInfoString=Standard build\r\n";

void WriteText(const fs::path& path, const std::string& text) {
  gpvi::test::WriteBytes(path, gpvi::test::Bytes(text.begin(), text.end()));
}

void MakeInstall(const fs::path& root) {
  const fs::path driveC = root / "drive_c";
  const fs::path install = driveC / "Program Files" / "Quorvel";
  fs::create_directories(install);
  fs::create_directories(driveC / "windows");
  fs::create_directories(root / "dosdevices");

  gpvi::test::WriteBytes(install / "Pano.exe", gpvi::test::BuildPeWithVersion(PanoVersion()));
  gpvi::test::WriteBytes(install / "quorvel.exe",
                         gpvi::test::BuildPeWithVersion(QuorvelVersion()));
  gpvi::test::WriteBytes(install / "fg.exe",
                         gpvi::test::BuildPeWithVersion(ForgeVersion(), PeFormat::Pe32Plus));
  WriteText(driveC / "windows" / "win.ini", kWinIni);

  const fs::path link = root / "dosdevices" / "c:";
  std::error_code ignored;
  fs::remove(link, ignored);
  fs::create_directory_symlink("../drive_c", link);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    static_cast<void>(std::fputs("usage: make_demo_install DIR\n", stderr));
    return 2;
  }
  try {
    MakeInstall(argv[1]);
  } catch (const std::exception& error) {
    static_cast<void>(std::fprintf(stderr, "make_demo_install: %s\n", error.what()));
    return 1;
  }
  return 0;
}
