// SPDX-License-Identifier: MIT
// GetProfileStringA over the Win.ini file: read afresh on every call (no
// cache, so a rewrite is seen at once, even within the same second and at
// the same size), never written.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "platform/profile/profile_reader.h"
#include "platform/regular_file.h"
#include "platform/text/bounded_text.h"
#include "platform/trace.h"
#include "platform/win32_functions.h"
#include "platform/wine_prefix.h"

namespace {

// Joins `parts` into `path`, terminated; false when they do not fit.
bool Join(std::span<char> path, std::initializer_list<std::string_view> parts) {
  std::size_t used = 0;
  for (const std::string_view part : parts) {
    if (part.size() >= path.size() - used) return false;
    std::copy(part.begin(), part.end(), path.subspan(used).begin());
    used += part.size();
  }
  path[used] = '\0';
  return true;
}

// Where the Win.ini of this user lies: $WININI when set and not empty;
// else $WINEPREFIX/drive_c/windows/win.ini, with WINEPREFIX (when unset or
// empty) $HOME/.wine, where Windows programs run under Wine keep it. False
// when there is no such path (no HOME) or it does not fit.
bool WinIniPath(std::span<char> path) {
  using gpvi::trace::WinIniSource;
  const auto chosen = [&](bool joined, WinIniSource source) {
    gpvi::trace::Tell<&gpvi::trace::Road::WinIniChosen>(joined ? path.data() : "", source);
    return joined;
  };
  if (const auto named = gpvi::EnvironmentText("WININI"); !named.empty()) {
    return chosen(Join(path, {named}), WinIniSource::kWinIniVariable);
  }
  const auto prefix = gpvi::FindWinePrefix();
  if (!prefix) return chosen(false, WinIniSource::kNone);
  return chosen(Join(path, {prefix->directory, prefix->below, "/drive_c/windows/win.ini"}),
                prefix->below.empty() ? WinIniSource::kWinePrefix : WinIniSource::kHomeWine);
}

bool LinuxFolderExists(std::string_view folder) {
  std::array<char, PATH_MAX> terminated{};
  if (folder.size() >= terminated.size()) return false;
  std::copy(folder.begin(), folder.end(), terminated.begin());
  struct stat status {};
  return ::stat(terminated.data(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The last error Windows' profile functions leave, measured under Wine
// (tests/profile/oracle/profile_error_oracle.cpp): 0 once the file was
// read, whether it held the entry or not; 2 for a missing file, 3 for one
// in a missing folder, 5 for a folder or a file that cannot be read, 87 for
// a FIFO or a device.
DWORD OpenErrorOf(const gpvi::RegularFile& file, const char* path) {
  if (file.fd() >= 0) return ERROR_SUCCESS;
  return gpvi::LastErrorOfOpen(file.openError(), ERROR_INVALID_PARAMETER, path, "/",
                               LinuxFolderExists);
}

// What the steps of a query tell of the file: a file that is there but no
// regular file opened as one that reads as empty; the size only where
// someone is told it.
void TellOpened(const gpvi::RegularFile& file) {
  gpvi::trace::Report([&](auto& o) {
    const int error = file.openError();
    const bool there = error == EFTYPE || error == EISDIR;
    struct stat status {};
    const bool sized = file.fd() >= 0 && ::fstat(file.fd(), &status) == 0;
    o.WinIniOpened(there ? 0 : error, file.fd() >= 0,
                   sized ? std::optional<std::uint64_t>(status.st_size) : std::nullopt);
  });
}

}  // namespace

// A null section or key asks Windows for a list of names, which this
// library never does; here it finds nothing and gives the default text, so
// such a caller still gets a terminated text and no list.
DWORD GetProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultText,
                        LPSTR returned, DWORD size) noexcept {
  if (returned == nullptr || size == 0) return 0;
  const std::span<char> out(returned, gpvi::AnsiRoom(size));
  char path[PATH_MAX];
  DWORD error = ERROR_FILE_NOT_FOUND;
  if (appName != nullptr && keyName != nullptr && WinIniPath(path)) {
    // A missing, unreadable or not regular file reads as one without sections.
    const gpvi::RegularFile file(path);
    error = OpenErrorOf(file, path);
    TellOpened(file);
    const auto found = file.fd() >= 0
                           ? gpvi::profile::ReadValueFromFile(file.fd(), appName, keyName,
                                                              size, out)
                           : std::nullopt;
    if (found) {
      SetLastError(error);
      gpvi::trace::Tell<&gpvi::trace::Road::ProfileAnswered>(appName, keyName, true, returned,
                                                             error);
      return static_cast<DWORD>(*found);
    }
  }
  const auto count =
      static_cast<DWORD>(gpvi::profile::CopyDefaultText(defaultText, size, out));
  SetLastError(error);
  gpvi::trace::Tell<&gpvi::trace::Road::ProfileAnswered>(
      appName != nullptr ? appName : "", keyName != nullptr ? keyName : "", false, returned, error);
  return count;
}
