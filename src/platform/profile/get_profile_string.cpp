// GetProfileStringA over the Win.ini file: read afresh on every call (no
// cache, so a rewrite is seen at once, even within the same second and at
// the same size), never written.
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "platform/profile/profile_reader.h"
#include "platform/regular_file.h"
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
  if (const auto named = gpvi::EnvironmentText("WININI"); !named.empty()) {
    return Join(path, {named});
  }
  const auto prefix = gpvi::FindWinePrefix();
  return prefix && Join(path, {prefix->directory, prefix->below, "/drive_c/windows/win.ini"});
}

}  // namespace

// A null section or key asks Windows for a list of names, which this
// library never does; here it finds nothing and gives the default text, so
// such a caller still gets a terminated text and no list.
DWORD GetProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultText,
                        LPSTR returned, DWORD size) noexcept {
  if (returned == nullptr || size == 0) return 0;
  const std::span<char> out(returned, size);
  char path[PATH_MAX];
  if (appName != nullptr && keyName != nullptr && WinIniPath(path)) {
    // A missing, unreadable or not regular file reads as one without sections.
    const gpvi::RegularFile file(path);
    const auto fileSize = file.size();
    const auto found = fileSize ? gpvi::profile::ReadValueFromFile(file.fd(), *fileSize, appName,
                                                                   keyName, out)
                                : std::nullopt;
    if (found) return static_cast<DWORD>(*found);
  }
  return static_cast<DWORD>(gpvi::profile::CopyDefaultText(defaultText, out));
}
