// SPDX-License-Identifier: MIT
#include "cases.h"

#include <array>
#include <cstring>

#include "library/loaded_library.h"
#include "lief_peer.h"

namespace gpvi::bench {
namespace {

using test::LoadedLibrary;

// Builds the table of cases, each holding a closure for one call, the text it must return, the
// environment it needs and a factory for the floor to compare it with. FileCase fills in what the
// file-based cases share, and QueryCase and FloorCase add the call; the other cases are put
// together from an empty Case. The closures own their data through copies or shared pointers, so a
// Case can be moved into the vector. Environment values are merely recorded here: the caller must
// set them before it invokes the call.
constexpr char kStringExport[] = "TQGetPanoCompanyName";
constexpr char kNumericExport[] = "TQGetPanoFileVersion2";
constexpr char kAboutExport[] = "TQGetQVK3AboutVersion";
constexpr char kInstallPathExport[] = "TQGetPanoInstallPath";

std::function<std::unique_ptr<Floor>()> FloorFor(const Fixtures& fixtures, FileKind file,
                                                 std::size_t iniLines) {
  const ProgramFolder& folder = fixtures.Folder(file);
  const IniFile& ini = fixtures.Ini(file, iniLines);
  // Captures copies of the folder and the ini record, so the factory does not depend on the
  // references above. The files themselves must still exist when the floor runs. Each invocation
  // makes a new Floor with its own buffers.
  return [folder, ini] {
    return std::make_unique<Floor>(ini.path.string(), folder.pano.string(),
                                   folder.versionBlockOffset, ini.fileSize);
  };
}

// What every case on a program file and a Win.ini shares.
Case FileCase(const Fixtures& fixtures, const std::string& kind, FileKind file,
              std::size_t iniLines) {
  Case c;
  c.kind = kind;
  c.name = CaseName(kind, file, iniLines);
  c.makeFloor = FloorFor(fixtures, file, iniLines);
  const IniFile& ini = fixtures.Ini(file, iniLines);
  c.iniPath = ini.path.string();
  c.iniBytesBeforeSection = ini.bytesBeforeSection;
  return c;
}

Case QueryCase(const Fixtures& fixtures, const std::string& kind, const char* exportName,
               std::string expected, FileKind file, std::size_t iniLines) {
  Case c = FileCase(fixtures, kind, file, iniLines);
  c.call = LoadedLibrary::Get().Query(exportName);
  c.expected = std::move(expected);
  // Prepare ignores the expected text when this is set, since Wine's module carries its own
  // strings.
  c.anyAnswer = file == FileKind::WineModule;
  return c;
}

Case FloorCase(const Fixtures& fixtures, FileKind file, std::size_t iniLines) {
  Case c = FileCase(fixtures, "Floor", file, iniLines);
  // One Floor serves all calls of this case, so its buffers are allocated once. The pointer is
  // shared because std::function needs a copyable closure.
  const std::shared_ptr<Floor> floor = c.makeFloor();
  // Success returns the empty string, which equals the default of expected; a failed system call
  // therefore shows up as a wrong answer.
  c.call = [floor] { return floor->Run() ? "" : "a system call failed"; };
  return c;
}

Case PasteCase(const Fixtures& fixtures, bool hit) {
  Case c;
  c.kind = hit ? "PasteHit" : "PasteMiss";
  c.name = c.kind;
  const auto paste = LoadedLibrary::Get().Paste();
  // A miss leaves the output alone, so the sentinel stays.
  auto output = std::make_shared<std::array<char, 64>>();
  std::strcpy(output->data(), "untouched");
  const char* name = hit ? "tqgetpanocompanyname" : "TQGetPanoNothing";
  // The closure shares ownership of the buffer because the returned pointer points into it. The
  // buffer is not reset between calls.
  c.call = [paste, output, name] {
    paste(name, output->data());
    return output->data();
  };
  // The expected text keeps the lower-case spelling that was passed in and adds "();".
  c.expected = hit ? "tqgetpanocompanyname();" : "untouched";
  // The case sets no iniPath; the small folder's floor just gives its ratio something to stand
  // against.
  c.makeFloor = FloorFor(fixtures, FileKind::Small, 3);
  return c;
}

Case LiefCase(const Fixtures& fixtures, FileKind file) {
  Case c;
  c.kind = "LIEF";
  c.name = CaseName(c.kind, file);
  c.needsLief = true;
  const std::string path = fixtures.Folder(file).pano.string();
  auto result = std::make_shared<std::string>();
  // The string lives in the closure so that the returned pointer stays valid until the next call
  // overwrites it.
  c.call = [path, result] {
    *result = LiefVersionString(path, u"CompanyName");
    return result->c_str();
  };
  c.expected = kCompanyName;
  c.makeFloor = FloorFor(fixtures, file, 3);
  return c;
}

}  // namespace

// For example, "String" with the small file and 3 lines gives "String/100KiB/ini3".
std::string CaseName(std::string_view kind, FileKind file, std::size_t iniLines) {
  return CaseName(kind, file) + "/" + IniLabel(iniLines);
}

std::string CaseName(std::string_view kind, FileKind file) {
  return std::string(kind) + "/" + std::string(FileLabel(file));
}

std::vector<Case> MakeCases(const Fixtures& fixtures) {
  std::vector<Case> cases;
  for (const FileKind file : kFileKinds) {
    // Without this check the folder lookup would throw when Wine's module is absent.
    if (!fixtures.Has(file)) continue;
    for (const std::size_t lines : kIniLines) {
      cases.push_back(FloorCase(fixtures, file, lines));
      cases.push_back(QueryCase(fixtures, "String", kStringExport, kCompanyName, file, lines));
      cases.push_back(
          QueryCase(fixtures, "Numeric", kNumericExport, kNumericVersion, file, lines));
      cases.push_back(QueryCase(fixtures, "About", kAboutExport,
                                std::string(kProductVersion) + kFileVersion, file, lines));
    }
  }
  // The install folder in the form a Windows installer writes it, through
  // the prefix's drive C:, beside the floor on the same files.
  Case drive = QueryCase(fixtures, "String", kStringExport, kCompanyName, FileKind::Small, 3);
  // QueryCase has named this "String/100KiB/ini3", which the loop above already used. Names must
  // differ, since lookup by name takes the first match and peak figures are stored by name.
  drive.name = "String/drive-c/ini3";
  drive.iniPath = fixtures.DriveIni().path.string();
  drive.winePrefix = fixtures.WinePrefix().string();
  cases.push_back(std::move(drive));
  // The string query and the install path for a Russian and a Japanese
  // user, whose Win.ini names the folder in their code page: what a value
  // beyond ASCII costs, beside the floor on the same files.
  for (const UserInstall& user : fixtures.Users()) {
    for (const bool path : {false, true}) {
      Case c;
      c.kind = path ? "UserInstallPath" : "UserString";
      c.name = std::string(path ? "InstallPath/" : "String/") + user.label + "/ini3";
      c.iniPath = user.ini.path.string();
      c.locale = user.locale;
      c.call = LoadedLibrary::Get().Query(path ? kInstallPathExport : kStringExport);
      // The path is expected as it is spelled on disk, in UTF-8, not in the code-page bytes the
      // ini holds.
      c.expected = path ? user.folder.installDir.string() : kCompanyName;
      c.makeFloor = [folder = user.folder, ini = user.ini] {
        return std::make_unique<Floor>(ini.path.string(), folder.pano.string(),
                                       folder.versionBlockOffset, ini.fileSize);
      };
      cases.push_back(std::move(c));
    }
  }
  // Just the small folder has an ini of each sweep length; other folders would throw in Ini.
  for (const std::size_t lines : kIniSweepLines) {
    cases.push_back(QueryCase(fixtures, "InstallPath", kInstallPathExport,
                              fixtures.Folder(FileKind::Small).installDir.string(),
                              FileKind::Small, lines));
  }
  cases.push_back(PasteCase(fixtures, true));
  cases.push_back(PasteCase(fixtures, false));
  for (const FileKind file : kFileKinds) {
    // LiefCase demands exactly kCompanyName, which Wine's module does not answer.
    if (file != FileKind::WineModule && file != FileKind::FirstPage) {
      cases.push_back(LiefCase(fixtures, file));
    }
  }
  return cases;
}

}  // namespace gpvi::bench
