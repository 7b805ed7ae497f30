// SPDX-License-Identifier: MIT
// The files the benchmark reads: install folders (a 100 KiB program file with
// its resources last, one with them in its first 4 KiB, a small image with
// 1 GiB of overlay, an image whose resources lie after a
// 1 GiB section, the big ones sparse; and one of Wine's own modules, copied
// from the installed wine package when it is there) and Win.ini files of
// several lengths naming each folder, the install section always last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gpvi::bench {

enum class FileKind { Small, FirstPage, Overlay, BigSection, WineModule };

inline constexpr FileKind kFileKinds[] = {FileKind::Small, FileKind::FirstPage, FileKind::Overlay,
                                          FileKind::BigSection, FileKind::WineModule};
inline constexpr FileKind kBigFileKinds[] = {FileKind::Overlay, FileKind::BigSection};

// What case names and folders call each program file.
constexpr std::string_view FileLabel(FileKind kind) {
  switch (kind) {
    case FileKind::Small:
      return "100KiB";
    case FileKind::FirstPage:
      return "100KiB-first";
    case FileKind::Overlay:
      return "1GiB-overlay";
    case FileKind::BigSection:
      return "1GiB-section";
    case FileKind::WineModule:
      return "wine-module";
  }
  return "";
}
// Win.ini lengths in lines that every folder gets; the small folder gets the
// longer sweep too, to show how the cost grows with what comes before.
inline constexpr std::size_t kIniLines[] = {3, 10000};
inline constexpr std::size_t kIniSweepLines[] = {3, 1000, 10000, 30000, 100000};

// What every program file but Wine's module answers; that one answers its
// own texts, which the cases take from a first call.
inline constexpr char kCompanyName[] = "Quorvel Systems Ltd.";
inline constexpr char kNumericVersion[] = "4.2.0.1";
inline constexpr char kProductVersion[] = "4.2";
inline constexpr char kFileVersion[] = "4.2.0.1";

struct ProgramFolder {
  std::filesystem::path installDir;
  std::filesystem::path pano;  // Pano.exe; quorvel.exe and fg.exe are copies
  std::uint64_t fileSize = 0;
  std::uint64_t versionBlockOffset = 0;  // where the floor's second read goes
  std::string source;                    // the file a copied module came from
};

struct IniFile {
  std::filesystem::path path;
  std::uint64_t fileSize = 0;
  std::uint64_t bytesBeforeSection = 0;
};

// The small program files in a folder named in a user's script, and a
// 3-line Win.ini naming it in that user's ANSI code page, as an installer
// under Wine writes it.
struct UserInstall {
  std::string label;   // ru-1251, ja-932
  std::string locale;  // LC_ALL of the user
  ProgramFolder folder;
  IniFile ini;
};

class Fixtures {
 public:
  Fixtures();  // writes everything under a fresh temporary folder
  ~Fixtures();
  Fixtures(const Fixtures&) = delete;
  Fixtures& operator=(const Fixtures&) = delete;

  // False for Wine's module when no wine package is installed.
  [[nodiscard]] bool Has(FileKind kind) const { return folders_.count(kind) != 0; }
  [[nodiscard]] const ProgramFolder& Folder(FileKind kind) const;
  [[nodiscard]] const IniFile& Ini(FileKind kind, std::size_t lines) const;
  // The small folder as a Wine prefix's drive C: (dosdevices/c: a link to
  // the folder holding Quorvel/, as Wine links it to drive_c), and a 3-line
  // Win.ini that names its install folder "C:\Quorvel".
  [[nodiscard]] const std::filesystem::path& WinePrefix() const { return winePrefix_; }
  [[nodiscard]] const IniFile& DriveIni() const { return driveIni_; }
  [[nodiscard]] const std::vector<UserInstall>& Users() const { return users_; }

 private:
  std::filesystem::path root_;
  std::map<FileKind, ProgramFolder> folders_;
  std::map<std::pair<FileKind, std::size_t>, IniFile> inis_;
  std::filesystem::path winePrefix_;
  IniFile driveIni_;
  std::vector<UserInstall> users_;
};

std::string IniLabel(std::size_t lines);

}  // namespace gpvi::bench
