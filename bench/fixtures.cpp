// SPDX-License-Identifier: MIT
#include "fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <stdexcept>

#include "support/pe_writer.h"

namespace gpvi::bench {
namespace {

namespace fs = std::filesystem;
using test::PeImage;

// Writes the program files and Win.ini files under one temporary root and removes the tree on
// destruction. The constructor goes kind by kind, first the folder and then the ini files that
// name it, and afterwards builds the Wine prefix and the users' folders from the small folder,
// which must exist by then. Sizes and offsets are recorded while the files are written, and the
// floor and the printed report rely on them later. Lookups throw for a kind or length that was not
// written, so callers ask Has first where a kind may be missing.
constexpr std::uint64_t kGiB = 1ULL << 30U;
constexpr std::uint64_t kSmallFileSize = 100 * 1024;

PeImage ProgramImage() {
  PeImage image;
  // The cases expect these same constants, so changing one alters the file and the expected answer
  // together.
  image.versions.push_back({0x0409, 1,
                            test::BuildVersionBlock(test::TypicalVersion(
                                {{"CompanyName", kCompanyName},
                                 {"FileDescription", "Quorvel panorama editor"},
                                 {"FileVersion", kFileVersion},
                                 {"InternalName", "Pano"},
                                 {"LegalCopyright", "Copyright 2026 Quorvel Systems Ltd."},
                                 {"OriginalFilename", "Pano.exe"},
                                 {"ProductName", "Quorvel Pano"},
                                 {"ProductVersion", kProductVersion}},
                                0x00040002, 0x00000001))});
  // Icons and a manifest first, as real programs have them.
  image.otherResourceTypes = {3, 14, 24};
  return image;
}

ProgramFolder WriteFolder(const fs::path& root, FileKind kind) {
  ProgramFolder folder;
  PeImage image = ProgramImage();
  switch (kind) {
    case FileKind::Small: {
      // Sized so that the whole file comes to 100 KiB: a code-like section
      // first, the resources after it.
      const std::uint64_t bare = test::BuildPe(image).size();
      // The unpadded image is built once just to learn its size, and the padding makes up the
      // rest: 3,072 bare bytes would get 99,328. The bare image must be smaller than 102,400
      // bytes, or the unsigned subtraction wraps.
      image.paddingBeforeResources = kSmallFileSize - bare;
      break;
    }
    case FileKind::FirstPage: {
      // The same size, the resources in the first page (headers, then the
      // resource section) and the rest overlay: one read serves the walk.
      const std::uint64_t bare = test::BuildPe(image).size();
      // With the whole bare image inside 4,096 bytes, the version block's offset rounds down to
      // page 0 and the floor skips its second read.
      if (bare > 4096) throw std::runtime_error("the image's resources pass its first page");
      image.overlayBytes = kSmallFileSize - bare;
      break;
    }
    case FileKind::Overlay:
      // The gigabyte comes after the image, so the resources keep their place near the start.
      image.overlayBytes = kGiB;
      break;
    case FileKind::BigSection:
      // Here the gigabyte comes before the resources, so the version block lies beyond it and the
      // second read goes far into the file.
      image.paddingBeforeResources = kGiB;
      break;
    // The constructor sends this kind to CopyWineModule; the case is here to complete the switch.
    case FileKind::WineModule:
      break;
  }
  folder.installDir = root / FileLabel(kind) / "Quorvel";
  fs::create_directories(folder.installDir);
  folder.pano = folder.installDir / "Pano.exe";
  // The layout is kept for Pano.exe alone, the program the floor opens. The other two are written
  // from the same image.
  const test::PeLayout layout = test::WritePeWithLayout(folder.pano, image);
  for (const char* other : {"quorvel.exe", "fg.exe"}) {
    test::WritePe(folder.installDir / other, image);
  }
  folder.fileSize = layout.fileSize;
  folder.versionBlockOffset = layout.versions.at(0).data;
  return folder;
}

// Small modules of the wine package with a version resource past their first
// page; the first one installed is used.
constexpr const char* kWineModules[] = {
    "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shfolder.dll",
    "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/lz32.dll",
    "/usr/lib/i386-linux-gnu/wine/i386-windows/shfolder.dll",
};

// A copy of one of Wine's modules under the three program names; nothing
// when none is installed. The floor's second read goes where the block's
// key "VS_VERSION_INFO" lies.
std::optional<ProgramFolder> CopyWineModule(const fs::path& root) {
  for (const char* module : kWineModules) {
    // A module that is missing, or below one that lacks the key, is passed over and the next is
    // tried.
    if (!fs::exists(module)) continue;
    const test::Bytes bytes = test::ReadBytes(module);
    const std::u16string key = u"VS_VERSION_INFO";
    test::Bytes pattern;
    for (const char16_t unit : key) {
      // The key is stored as UTF-16 with the low byte first, so "V" is searched for as 56 00.
      pattern.push_back(static_cast<std::uint8_t>(unit));
      pattern.push_back(static_cast<std::uint8_t>(unit >> 8U));
    }
    const auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    if (found == bytes.end()) continue;
    ProgramFolder folder;
    folder.installDir = root / FileLabel(FileKind::WineModule) / "Quorvel";
    fs::create_directories(folder.installDir);
    folder.pano = folder.installDir / "Pano.exe";
    for (const char* name : {"Pano.exe", "quorvel.exe", "fg.exe"}) {
      test::WriteBytes(folder.installDir / name, bytes);
    }
    folder.fileSize = bytes.size();
    // Three 16-bit fields (length, value length, type) precede the key in a version block, so the
    // block starts 6 bytes earlier: a key at 4,102 means a block at 4,096.
    folder.versionBlockOffset = static_cast<std::uint64_t>(found - bytes.begin()) - 6;
    folder.source = module;
    return folder;
  }
  return std::nullopt;
}

// Filler in sections of 20 keys, then the install section, CRLF throughout.
IniFile WriteIni(const fs::path& path, const std::string& installDir, std::size_t lines) {
  const std::string section =
      "[Quorvel Install]\r\nInstallDirectory=" + installDir +
      "\r\nPNInfoString=Quorvel family, see the About box\r\n";
  constexpr std::size_t kSectionLines = 3;
  std::string text;
  // Writes lines - 3 filler lines: none for 3, 997 for 1,000. The sum on the left avoids an
  // unsigned subtraction that would wrap for lengths below 3.
  for (std::size_t line = 0; line + kSectionLines < lines; ++line) {
    if (line % 21 == 0) {
      text += "[Filler Section " + std::to_string(line / 21) + "]\r\n";
    } else {
      text += "Setting" + std::to_string(line % 21) + "=value of some length " +
              std::to_string(line) + "\r\n";
    }
  }
  IniFile ini;
  ini.path = path;
  // Must be taken before the section is appended; it is then the offset of the section's opening
  // bracket.
  ini.bytesBeforeSection = text.size();
  text += section;
  ini.fileSize = text.size();
  // Binary mode keeps the line ends and code-page bytes as they are. The temporary stream closes
  // at the end of this statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return ini;
}

}  // namespace

std::string IniLabel(std::size_t lines) { return "ini" + std::to_string(lines); }

Fixtures::Fixtures() {
  std::string pattern = (fs::temp_directory_path() / "gpvi-bench-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, hence the writable string.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  root_ = pattern;
  for (const FileKind kind : kFileKinds) {
    if (kind == FileKind::WineModule) {
      auto copied = CopyWineModule(root_);
      // Skipping here leaves the kind out of both maps, which is what makes Has return false.
      if (!copied) continue;
      folders_[kind] = std::move(*copied);
    } else {
      folders_[kind] = WriteFolder(root_, kind);
    }
    const ProgramFolder& folder = folders_[kind];
    std::vector<std::size_t> lengths(std::begin(kIniLines), std::end(kIniLines));
    // The sweep replaces the common lengths, so it must go on containing 3 and 10000, which the
    // cases also ask of the small folder.
    if (kind == FileKind::Small) lengths.assign(std::begin(kIniSweepLines), std::end(kIniSweepLines));
    for (const std::size_t lines : lengths) {
      const fs::path path = root_ / FileLabel(kind) / ("win-" + std::to_string(lines) + ".ini");
      inis_[{kind, lines}] = WriteIni(path, folder.installDir.string(), lines);
    }
  }
  const fs::path drive = folders_.at(FileKind::Small).installDir.parent_path();
  winePrefix_ = root_ / "wine-prefix";
  fs::create_directories(winePrefix_ / "dosdevices");
  // The link target is relative to dosdevices, in effect ../../100KiB, so C:\Quorvel leads to the
  // small folder's Quorvel directory.
  fs::create_directory_symlink(fs::relative(drive, winePrefix_ / "dosdevices"),
                               winePrefix_ / "dosdevices/c:");
  driveIni_ = WriteIni(drive / "win-3-drive-c.ini", "C:\\Quorvel", 3);

  // Кворвел Системс in 1251, ソフト表示 in 932 (two trail bytes 0x5C).
  const struct {
    const char* label;
    const char* locale;
    const char* onDisk;
    // The same name as onDisk, in the user's code page. The 0x5C bytes in the Japanese name equal
    // a backslash, so code that looks for separators byte by byte would split the name there.
    const char* inIni;
  } users[] = {
      {"ru-1251", "ru_RU.UTF-8",
       "\xD0\x9A\xD0\xB2\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB "
       "\xD0\xA1\xD0\xB8\xD1\x81\xD1\x82\xD0\xB5\xD0\xBC\xD1\x81",
       "\xCA\xE2\xEE\xF0\xE2\xE5\xEB \xD1\xE8\xF1\xF2\xE5\xEC\xF1"},
      {"ja-932", "ja_JP.UTF-8", "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\xE8\xA1\xA8\xE7\xA4\xBA",
       "\x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6"},
  };
  const ProgramFolder& small = folders_.at(FileKind::Small);
  for (const auto& user : users) {
    // Starts as a copy of the small folder's record: the programs are copied byte for byte, so its
    // size and version block offset still hold. The paths are replaced below.
    UserInstall install{user.label, user.locale, small, {}};
    install.folder.installDir = root_ / "users" / user.onDisk;
    fs::create_directories(install.folder.installDir);
    for (const char* program : {"Pano.exe", "quorvel.exe", "fg.exe"}) {
      fs::copy_file(small.installDir / program, install.folder.installDir / program);
    }
    install.folder.pano = install.folder.installDir / "Pano.exe";
    install.ini = WriteIni(root_ / "users" / (std::string(user.label) + ".ini"),
                           (root_ / "users").string() + "/" + user.inIni, 3);
    users_.push_back(std::move(install));
  }
}

Fixtures::~Fixtures() {
  // The error_code overload keeps a failed cleanup from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

const ProgramFolder& Fixtures::Folder(FileKind kind) const { return folders_.at(kind); }

const IniFile& Fixtures::Ini(FileKind kind, std::size_t lines) const {
  return inis_.at({kind, lines});
}

}  // namespace gpvi::bench
