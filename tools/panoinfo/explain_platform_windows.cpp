// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "explain_platform.h"
#include "settings/install_settings.h"

namespace gpvi::panoinfo {
namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                        b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// Whether the Win.ini file at `path` names the install section, in the
// list of section names the profile functions give (each terminated, the
// list by an empty one).
bool ListsSection(const std::string& path) {
  std::vector<char> names(32768, '\0');
  const DWORD listed =
      GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), path.c_str());
  for (const char* name = names.data(); listed > 0 && *name != '\0';
       name += std::strlen(name) + 1) {
    if (EqualIgnoringCase(name, kInstallSection)) return true;
  }
  return false;
}

}  // namespace

// Windows names are never searched for by the library here: the loader
// and the version functions find them.
std::vector<std::string> ClosestEntries(std::string_view /*directory*/,
                                        std::string_view /*component*/) {
  return {};
}

std::optional<bool> HoldsVersionResource(const std::string& name) {
  // As data only: none of the file's code runs.
  HMODULE image = LoadLibraryExA(name.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (image == nullptr) return std::nullopt;
  const bool holds = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16)) != nullptr;
  FreeLibrary(image);
  return holds;
}

std::string UserLanguageSource() { return "from GetUserDefaultUILanguage"; }

// GetProfileStringA shows nothing of how it read the file: the file is
// looked at where Windows keeps it, the section's keys are listed and the
// value asked through the profile functions themselves.
void TellSystemProfileRead(trace::Road& road, const char* key) {
  std::string path(MAX_PATH, '\0');
  const UINT length = GetWindowsDirectoryA(path.data(), MAX_PATH);
  path.resize(length < MAX_PATH ? length : 0);
  path += "\\win.ini";
  road.WinIniChosen(path, trace::WinIniSource::kWindowsDirectory);

  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) == FALSE) {
    const DWORD error = GetLastError();
    road.WinIniOpened(error == ERROR_ACCESS_DENIED ? EACCES : ENOENT, false, 0);
  } else {
    const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    road.WinIniOpened(0, !folder, (std::uint64_t{data.nFileSizeHigh} << 32U) | data.nFileSizeLow);
  }

  // The keys of the section, each terminated, the list by an empty one.
  std::vector<char> keys(32768, '\0');
  const DWORD listed =
      GetProfileStringA(kInstallSection, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()));
  bool keyListed = false;
  for (const char* name = keys.data(); listed > 0 && *name != '\0'; name += std::strlen(name) + 1) {
    if (EqualIgnoringCase(name, key)) keyListed = true;
  }
  // A section without keys lists none, as a missing one does: only the
  // file's list of section names tells them apart (what uninstallers that
  // delete each key but not the header leave behind).
  if (listed > 0 || ListsSection(path)) {
    road.SectionFound(std::string("[") + kInstallSection + "]", 0);
  }
  std::string value(kReadCapacity, '\0');
  SetLastError(ERROR_SUCCESS);
  const DWORD count = GetProfileStringA(kInstallSection, key, kMissingSettingText, value.data(),
                                        static_cast<DWORD>(value.size()));
  const DWORD error = GetLastError();
  value.resize(count);
  if (keyListed) road.KeyFound(std::string(key) + "=" + value, 0, true);
  road.ProfileAnswered(kInstallSection, key, keyListed, value, error);
}

}  // namespace gpvi::panoinfo
