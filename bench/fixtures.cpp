#include "fixtures.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/pe_writer.h"

namespace gpvi::bench {
namespace {

namespace fs = std::filesystem;
using test::PeImage;

constexpr std::uint64_t kGiB = 1ULL << 30U;
constexpr std::uint64_t kSmallFileSize = 100 * 1024;

PeImage ProgramImage() {
  PeImage image;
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
      image.paddingBeforeResources = kSmallFileSize - bare;
      break;
    }
    case FileKind::Overlay:
      image.overlayBytes = kGiB;
      break;
    case FileKind::BigSection:
      image.paddingBeforeResources = kGiB;
      break;
  }
  folder.installDir = root / FileLabel(kind) / "Quorvel";
  fs::create_directories(folder.installDir);
  folder.pano = folder.installDir / "Pano.exe";
  const test::PeLayout layout = test::WritePeWithLayout(folder.pano, image);
  for (const char* other : {"quorvel.exe", "fg.exe"}) {
    test::WritePe(folder.installDir / other, image);
  }
  folder.fileSize = layout.fileSize;
  folder.versionBlockOffset = layout.versions.at(0).data;
  return folder;
}

// Filler in sections of 20 keys, then the install section, CRLF throughout.
IniFile WriteIni(const fs::path& path, const fs::path& installDir, std::size_t lines) {
  const std::string section =
      "[Quorvel Install]\r\nInstallDirectory=" + installDir.string() +
      "\r\nPNInfoString=Quorvel family, see the About box\r\n";
  constexpr std::size_t kSectionLines = 3;
  std::string text;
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
  ini.bytesBeforeSection = text.size();
  text += section;
  ini.fileSize = text.size();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return ini;
}

}  // namespace

std::string IniLabel(std::size_t lines) { return "ini" + std::to_string(lines); }

Fixtures::Fixtures() {
  std::string pattern = (fs::temp_directory_path() / "gpvi-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  root_ = pattern;
  for (const FileKind kind : kFileKinds) {
    const ProgramFolder& folder = folders_[kind] = WriteFolder(root_, kind);
    std::vector<std::size_t> lengths(std::begin(kIniLines), std::end(kIniLines));
    if (kind == FileKind::Small) lengths.assign(std::begin(kIniSweepLines), std::end(kIniSweepLines));
    for (const std::size_t lines : lengths) {
      const fs::path path = root_ / FileLabel(kind) / ("win-" + std::to_string(lines) + ".ini");
      inis_[{kind, lines}] = WriteIni(path, folder.installDir, lines);
    }
  }
}

Fixtures::~Fixtures() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

const ProgramFolder& Fixtures::Folder(FileKind kind) const { return folders_.at(kind); }

const IniFile& Fixtures::Ini(FileKind kind, std::size_t lines) const {
  return inis_.at({kind, lines});
}

}  // namespace gpvi::bench
