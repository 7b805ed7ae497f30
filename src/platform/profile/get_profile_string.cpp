// GetProfileStringA over the Win.ini file: read afresh on every call (no
// cache, so a rewrite is seen at once, even within the same second and at
// the same size), never written.
#include <climits>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "platform/profile/profile_reader.h"
#include "platform/regular_file.h"
#include "platform/win32_functions.h"
#include "platform/wine_prefix.h"

namespace {

// Appends `part` to the text in `path` of length `used`; false when the
// result and its terminator would not fit.
bool Append(std::span<char> path, std::size_t& used, std::string_view part) {
  if (part.size() >= path.size() - used) return false;
  std::memcpy(path.subspan(used).data(), part.data(), part.size());
  used += part.size();
  path[used] = '\0';
  return true;
}

// Where the Win.ini of this user lies: $WININI when set and not empty;
// else $WINEPREFIX/drive_c/windows/win.ini, with WINEPREFIX (when unset or
// empty) $HOME/.wine, where Windows programs run under Wine keep it. False
// when there is no such path (no HOME) or it does not fit.
bool WinIniPath(std::span<char> path) {
  std::size_t used = 0;
  path[0] = '\0';
  if (const auto named = gpvi::EnvironmentText("WININI"); !named.empty()) {
    return Append(path, used, named);
  }
  const auto prefix = gpvi::FindWinePrefix();
  return prefix && Append(path, used, prefix->directory) &&
         Append(path, used, prefix->below) &&
         Append(path, used, "/drive_c/windows/win.ini");
}

std::optional<std::size_t> LookUpWinIni(std::string_view section,
                                        std::string_view key,
                                        std::span<char> out) {
  char path[PATH_MAX];
  if (!WinIniPath(path)) return std::nullopt;
  // A missing, unreadable or not regular file reads as one without sections.
  const gpvi::RegularFile file(path);
  const auto size = file.size();
  if (!size) return std::nullopt;
  return gpvi::profile::ReadValueFromFile(file.fd(), *size, section, key, out);
}

}  // namespace

// A null section or key asks Windows for a list of names, which this
// library never does; here it finds nothing and gives the default text, so
// such a caller still gets a terminated text and no list.
DWORD GetProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultText,
                        LPSTR returned, DWORD size) noexcept {
  if (returned == nullptr || size == 0) return 0;
  const std::span<char> out(returned, size);
  if (appName != nullptr && keyName != nullptr) {
    if (const auto found = LookUpWinIni(appName, keyName, out)) {
      return static_cast<DWORD>(*found);
    }
  }
  return static_cast<DWORD>(gpvi::profile::CopyDefaultText(defaultText, out));
}
